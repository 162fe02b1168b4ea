/*
 * Turns the log's small variant into the texts of parameter lists. ToText gives each alternative's
 * plain form. QuoteLogText wraps a text in the log's own quoting. VariantToLogText chooses between
 * NULL, quoted text and the plain form, and ParamsToText joins a list of these in brackets.
 */
#include "LogValue.h"

#include "NumberText.h"

#include <cstdio>

namespace common {

std::string TLogValue::ToText() const
{
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(std::uint64_t v) const { return std::to_string(v); }
        // A log line reads the same whatever the host process's locale.
        std::string operator()(double v) const { return DoubleToStr(v, 15); }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, FValue);
}

std::string QuoteLogText(std::string_view text)
{
    if (text.empty()) return "''";
    std::string out;
    bool quoted = false;
    for (char ch : text) {
        const auto code = static_cast<unsigned char>(ch);
        // The cast to unsigned char keeps bytes from 128 up, such as those of UTF-8 letters,
        // inside the quotes. Only codes below 32 leave the quoted run.
        if (code >= 32) {
            if (!quoted) out += '\'';
            quoted = true;
            out += ch;
            continue;
        }
        if (quoted) out += '\'';
        quoted = false;
        char buf[8];
        // The quoted run is closed before a control code is written. Each control code becomes #$
        // and two upper-case hex digits, so a tab in "a", tab, "b" gives 'a'#$09'b'.
        std::snprintf(buf, sizeof buf, "#$%.2X", code);
        out += buf;
    }
    if (quoted) out += '\'';
    return out;
}

std::string VariantToLogText(const TLogValue& value)
{
    if (value.IsNull()) return "NULL";
    // Only texts are quoted, so an empty string shows as '' and stays apart from null's NULL.
    if (value.IsText()) return QuoteLogText(value.ToText());
    return value.ToText();
}

std::string ParamsToText(const TVariantArray& params)
{
    std::string out = "(";
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (i > 0) out += ", ";
        out += VariantToLogText(params[i]);
    }
    out += ')';
    return out;
}

} // namespace common
