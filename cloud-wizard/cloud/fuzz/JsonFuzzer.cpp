// The cloud client's JSON reader fuzzed: every value's span lies within its parent's and a number's
// span is its text; the document written back from the tree reads as the same tree; masking keeps
// an object or array a valid document in which every member of a secret name holds "***"; the log's
// text of an answer that is no JSON object or array stays within its bound.
#include "FuzzCheck.h"
#include "JsonText.h"
#include "SecretMask.h"

#include <QString>

#include <cstddef>
#include <cstdint>

using nimbar::JsonValue;

namespace {

void CheckSpans(const JsonValue& v, QStringView text, qsizetype begin, qsizetype end)
{
    FUZZ_CHECK(begin <= v.begin && v.begin < v.end && v.end <= end);
    if (v.kind == JsonValue::Kind::Number)
        FUZZ_CHECK(text.mid(v.begin, v.end - v.begin) == v.text);
    if (v.kind == JsonValue::Kind::Array || v.kind == JsonValue::Kind::Object)
        FUZZ_CHECK(v.text.isEmpty());
    for (const JsonValue& item : v.items)
        CheckSpans(item, text, v.begin + 1, v.end - 1);
    for (const auto& member : v.members)
        CheckSpans(member.second, text, v.begin + 1, v.end - 1);
}

QString Write(const JsonValue& v)
{
    switch (v.kind) {
    case JsonValue::Kind::String: return u'"' + nimbar::JsonEscape(v.text) + u'"';
    case JsonValue::Kind::Array: {
        QString out = QStringLiteral("[");
        for (const JsonValue& item : v.items)
            out += (out.size() > 1 ? QStringLiteral(",") : QString()) + Write(item);
        return out + u']';
    }
    case JsonValue::Kind::Object: {
        QString out = QStringLiteral("{");
        for (const auto& [name, value] : v.members)
            out += (out.size() > 1 ? QStringLiteral(",") : QString()) + u'"' + nimbar::JsonEscape(name) + QStringLiteral("\":") +
                   Write(value);
        return out + u'}';
    }
    default: return v.text;
    }
}

bool SameTree(const JsonValue& a, const JsonValue& b)
{
    if (a.kind != b.kind || a.text != b.text || a.items.size() != b.items.size() ||
        a.members.size() != b.members.size())
        return false;
    for (std::size_t i = 0; i < a.items.size(); ++i)
        if (!SameTree(a.items[i], b.items[i]))
            return false;
    for (std::size_t i = 0; i < a.members.size(); ++i)
        if (a.members[i].first != b.members[i].first || !SameTree(a.members[i].second, b.members[i].second))
            return false;
    return true;
}

// Every member of a secret name holds the text "***", at any depth.
bool Masked(const JsonValue& v)
{
    for (const JsonValue& item : v.items)
        if (!Masked(item))
            return false;
    for (const auto& [name, value] : v.members) {
        if (nimbar::IsSecretName(name)) {
            if (value.kind != JsonValue::Kind::String || value.text != u"***")
                return false;
        } else if (!Masked(value)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<JsonValue> doc = nimbar::ParseJson(text);
    const QString masked = nimbar::MaskForLog(text);
    const QString logged = nimbar::AnswerLogText(text);
    const bool structure = doc && (doc->kind == JsonValue::Kind::Object || doc->kind == JsonValue::Kind::Array);
    if (!structure)
        FUZZ_CHECK(logged.size() <= 300); // the length and the first line's first 200 characters
    if (!doc)
        return 0;
    CheckSpans(*doc, text, 0, text.size());

    const std::optional<JsonValue> again = nimbar::ParseJson(Write(*doc));
    FUZZ_CHECK(again && SameTree(*doc, *again));

    if (structure) {
        // Still JSON, its secret members masked.
        const std::optional<JsonValue> maskedDoc = nimbar::ParseJson(masked);
        FUZZ_CHECK(maskedDoc && Masked(*maskedDoc));
    }
    return 0;
}
