#include "SecretMask.h"

#include "JsonText.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace nimbar {

namespace {

const QString kMask = QStringLiteral("***");
// The words of a secret name, in lower case.
constexpr QStringView kSecretWords[] = {u"password", u"passphrase", u"token", u"secret", u"apikey", u"api_key"};
// A run this long with a letter and a digit, or the longer one whatever it holds, is taken for a key.
constexpr qsizetype kMixedKeyLength = 16;
constexpr qsizetype kAnyKeyLength = 32;
// The most of an answer's first line that the log keeps.
constexpr qsizetype kMaxFirstLine = 200;

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The characters of a name in a text: ASCII letters, digits, '_' and '-'.
bool IsNameChar(char16_t c)
{
    return IsAsciiLetter(c) || IsDigit(c) || c == u'_' || c == u'-';
}

// The characters of a key as services write them (base64, base64url, hex, UUIDs).
bool IsKeyChar(char16_t c)
{
    return IsAsciiLetter(c) || IsDigit(c) || c == u'+' || c == u'=' || c == u'_' || c == u'-';
}

void CollectSecretValues(const JsonValue& value, std::vector<std::pair<qsizetype, qsizetype>>& spans)
{
    for (const auto& [name, member] : value.members) {
        if (IsSecretName(name))
            spans.emplace_back(member.begin, member.end);
        else
            CollectSecretValues(member, spans);
    }
    for (const JsonValue& item : value.items)
        CollectSecretValues(item, spans);
}

// Spans [begin, end) of text replaced by the mask, from the last to the first; they never overlap.
QString Replaced(QStringView text, std::vector<std::pair<qsizetype, qsizetype>> spans, const QString& mask)
{
    std::sort(spans.begin(), spans.end());
    QString out = text.toString();
    for (auto it = spans.rbegin(); it != spans.rend(); ++it)
        out.replace(it->first, it->second - it->first, mask);
    return out;
}

// Where a value that begins at begin ends: a quoted text at its quote, an object or array at its
// bracket, a bare word at a blank or a delimiter; the end of the text when it is cut.
qsizetype ValueEnd(QStringView text, qsizetype begin)
{
    const char16_t first = text[begin].unicode();
    if (first == u'"' || first == u'\'') {
        const qsizetype close = text.indexOf(QChar(first), begin + 1);
        return close < 0 ? text.size() : close + 1;
    }
    if (first == u'{' || first == u'[') {
        int depth = 0;
        for (qsizetype j = begin; j < text.size(); ++j) {
            const char16_t c = text[j].unicode();
            if (c == u'{' || c == u'[')
                ++depth;
            else if ((c == u'}' || c == u']') && --depth == 0)
                return j + 1;
        }
        return text.size();
    }
    constexpr QStringView kDelimiters = u" \t&;,<>\"'}])";
    qsizetype j = begin;
    while (j < text.size() && !kDelimiters.contains(text[j]))
        ++j;
    return j;
}

// The value after each secret name that is followed by ':' or '=' (quotes and blanks around).
void CollectValuesAfterNames(QStringView text, std::vector<std::pair<qsizetype, qsizetype>>& spans)
{
    auto skip = [&text](qsizetype j, QStringView chars) {
        while (j < text.size() && chars.contains(text[j]))
            ++j;
        return j;
    };
    qsizetype i = 0;
    while (i < text.size()) {
        if (!IsNameChar(text[i].unicode())) {
            ++i;
            continue;
        }
        const qsizetype nameBegin = i;
        while (i < text.size() && IsNameChar(text[i].unicode()))
            ++i;
        if (!IsSecretName(text.sliced(nameBegin, i - nameBegin)))
            continue;
        qsizetype j = skip(i, u" \t\"'");
        if (j >= text.size() || (text[j] != u':' && text[j] != u'='))
            continue;
        j = skip(j + 1, u" \t");
        if (j >= text.size())
            continue;
        const qsizetype end = ValueEnd(text, j);
        if (end > j)
            spans.emplace_back(j, end);
        i = end;
    }
}

// Runs of key characters that look like a key, outside the spans already masked.
void CollectKeyShapedRuns(QStringView text, std::vector<std::pair<qsizetype, qsizetype>>& spans)
{
    const std::vector<std::pair<qsizetype, qsizetype>> named = spans;
    auto insideNamed = [&named](qsizetype pos) {
        return std::any_of(named.begin(), named.end(), [pos](const auto& s) { return pos >= s.first && pos < s.second; });
    };
    qsizetype i = 0;
    while (i < text.size()) {
        if (!IsKeyChar(text[i].unicode()) || insideNamed(i)) {
            ++i;
            continue;
        }
        const qsizetype begin = i;
        bool letter = false, digit = false;
        while (i < text.size() && IsKeyChar(text[i].unicode()) && !insideNamed(i)) {
            letter = letter || IsAsciiLetter(text[i].unicode());
            digit = digit || IsDigit(text[i].unicode());
            ++i;
        }
        const qsizetype length = i - begin;
        if ((length >= kMixedKeyLength && letter && digit) || length >= kAnyKeyLength)
            spans.emplace_back(begin, i);
    }
}

} // namespace

bool IsSecretName(QStringView name)
{
    const QString lower = name.toString().toLower();
    return std::any_of(std::begin(kSecretWords), std::end(kSecretWords),
                       [&lower](QStringView word) { return lower.contains(word); });
}

QString MaskSecretMembers(const QString& json)
{
    const std::optional<JsonValue> doc = ParseJson(json);
    if (!doc)
        return kMask;
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    CollectSecretValues(*doc, spans);
    return Replaced(json, std::move(spans), u'"' + kMask + u'"');
}

QString MaskTokenShaped(QStringView text)
{
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    CollectValuesAfterNames(text, spans);
    CollectKeyShapedRuns(text, spans);
    return Replaced(text, std::move(spans), kMask);
}

QString AnswerLogText(const QString& answer)
{
    const std::optional<JsonValue> doc = ParseJson(answer);
    if (doc && doc->kind == JsonValue::Kind::Object) {
        for (const auto& [name, value] : doc->members)
            if (SameAsciiText(name, u"IsSucess") && SameAsciiText(value.text, u"true"))
                return {};
    }
    if (doc && (doc->kind == JsonValue::Kind::Object || doc->kind == JsonValue::Kind::Array))
        return MaskSecretMembers(answer);
    // Masked before it is cut, so that a cut key is not short enough to pass.
    qsizetype lineEnd = 0;
    while (lineEnd < answer.size() && answer[lineEnd] != u'\r' && answer[lineEnd] != u'\n')
        ++lineEnd;
    QString firstLine = MaskTokenShaped(QStringView(answer).left(lineEnd));
    if (firstLine.size() > kMaxFirstLine)
        firstLine = firstLine.left(kMaxFirstLine) + u'…';
    return QStringLiteral("not JSON, %1 characters, first line: %2").arg(answer.size()).arg(firstLine);
}

} // namespace nimbar
