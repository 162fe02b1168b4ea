#pragma once
// A small strict JSON reader that keeps members in document order (duplicates included) and the
// source span of every value, plus escaping for values put into a JSON text.
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

namespace nimbar {

struct JsonValue {
    enum class Kind { Null, False, True, Number, String, Array, Object };
    Kind kind = Kind::Null;
    // The value text: a string's unescaped text, a number as written, "true", "false" or "null";
    // empty for arrays and objects.
    QString text;
    std::vector<JsonValue> items;                         // Array
    std::vector<std::pair<QString, JsonValue>> members;  // Object, in document order
    qsizetype begin = 0, end = 0;                         // the value's span in the source text

    // Defined where the type is complete: a member pair of the type itself cannot be checked before.
    JsonValue();
    JsonValue(const JsonValue&);
    JsonValue(JsonValue&&) noexcept;
    JsonValue& operator=(const JsonValue&);
    JsonValue& operator=(JsonValue&&) noexcept;
    ~JsonValue();
};

// The whole text as one JSON value (RFC 8259; white space around it allowed); nullopt when it is not
// valid JSON or nests deeper than 256 levels.
std::optional<JsonValue> ParseJson(QStringView text);

// The text as it stands between the quotes of a JSON string: quote, backslash and control characters
// escaped, everything else as it is.
QString JsonEscape(QStringView value);

// ASCII letters compared without regard to case; other characters must be equal.
bool SameAsciiText(QStringView a, QStringView b);

} // namespace nimbar
