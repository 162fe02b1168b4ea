#pragma once
// Values of the parameter forms of the log: the log's own small variant, so that logging stays free
// of the driver's and Qt's value types.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace common {

class TLogValue {
public:
    TLogValue() = default; // the null value
    TLogValue(std::nullptr_t) {}
    TLogValue(bool value) : FValue(value) {}
    template <std::signed_integral T>
    TLogValue(T value) : FValue(static_cast<std::int64_t>(value)) {}
    template <std::unsigned_integral T>
        requires(!std::same_as<T, bool>)
    TLogValue(T value) : FValue(static_cast<std::uint64_t>(value)) {}
    TLogValue(double value) : FValue(value) {}
    TLogValue(const char* text) : FValue(std::string(text ? text : "")) {}
    TLogValue(std::string_view text) : FValue(std::string(text)) {}
    TLogValue(std::string text) : FValue(std::move(text)) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(FValue); }
    bool IsText() const { return std::holds_alternative<std::string>(FValue); }
    // The usual text form: "" for null, "True"/"False", decimal numbers, the text itself.
    std::string ToText() const;

private:
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string> FValue;
};

using TVariantArray = std::vector<TLogValue>;

// '' for an empty text; runs of characters from code 32 up in single quotes, each control character
// as #$XX outside them: "a\rb" gives 'a'#$0D'b'.
std::string QuoteLogText(std::string_view text);
// "NULL", a quoted text, or the usual text form of any other value.
std::string VariantToLogText(const TLogValue& value);
// "(" + the values' log texts joined by ", " + ")".
std::string ParamsToText(const TVariantArray& params);

} // namespace common
