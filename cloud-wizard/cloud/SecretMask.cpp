#include "SecretMask.h"

#include "JsonText.h"

#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

namespace nimbar {

namespace {

const QString kMask = QStringLiteral("***");
// The words that make a name secret wherever they stand in it, in lower case.
// "парол" and "токен" in every case form ("пароля", "токеном").
constexpr QStringView kSecretWords[] = {u"password", u"passphrase", u"passwd", u"pwd",           u"token",  u"secret",
                                        u"apikey",   u"api_key",    u"парол",  u"токен", u"authorization", u"cookie"};
// Short words that make a name secret only as a word of the name's own: "Pin" and "PinCode", not
// "Shipping"; "Pass", not "Passport"; "CashierINN", not "Inner".
constexpr QStringView kSecretWholeWords[] = {u"pass", u"pin", u"inn", u"инн"};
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

// The characters of a name in a text: letters of any alphabet, digits, '_' and '-'.
bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'-';
}

// The words of a name in lower case: runs of letters, split where a small letter is followed by a
// capital and before the last capital of a run that goes on in small letters ("PINCode": pin, code).
std::vector<QString> NameWords(QStringView name)
{
    std::vector<QString> words;
    QString word;
    auto flush = [&words, &word] {
        if (!word.isEmpty())
            words.push_back(std::exchange(word, QString()));
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (!c.isLetter()) {
            flush();
            continue;
        }
        if (c.isUpper() && !word.isEmpty() &&
            (name[i - 1].isLower() || (i + 1 < name.size() && name[i + 1].isLower())))
            flush();
        word += c.toLower();
    }
    flush();
    return words;
}

// The secrets with their JSON-escaped and URL-encoded forms, without empty ones.
QStringList SecretForms(const QStringList& secrets)
{
    QStringList forms;
    for (const QString& secret : secrets) {
        if (secret.isEmpty())
            continue;
        forms << secret;
        for (const QString& form : {JsonEscape(secret), QString::fromLatin1(QUrl::toPercentEncoding(secret))})
            if (form != secret && !forms.contains(form))
                forms << form;
    }
    return forms;
}

bool HoldsSecret(QStringView text, const QStringList& forms)
{
    return std::any_of(forms.begin(), forms.end(),
                       [text](const QString& form) { return text.contains(form, Qt::CaseInsensitive); });
}

// Every occurrence of each form.
void CollectOccurrences(QStringView text, const QStringList& forms, std::vector<std::pair<qsizetype, qsizetype>>& spans)
{
    for (const QString& form : forms)
        for (qsizetype at = text.indexOf(form, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(form, at + 1, Qt::CaseInsensitive))
            spans.emplace_back(at, at + form.size());
}

// The characters of a key as services write them (base64, base64url, hex, UUIDs).
bool IsKeyChar(char16_t c)
{
    return IsAsciiLetter(c) || IsDigit(c) || c == u'+' || c == u'=' || c == u'_' || c == u'-';
}

using Spans = std::vector<std::pair<qsizetype, qsizetype>>;

// Spans [begin, end) of text replaced by the mask, from the last to the first; spans that overlap or
// touch become one.
QString Replaced(QStringView text, Spans spans, const QString& mask)
{
    std::sort(spans.begin(), spans.end());
    Spans merged;
    for (const auto& span : spans) {
        if (!merged.empty() && span.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    QString out = text.toString();
    for (auto it = merged.rbegin(); it != merged.rend(); ++it)
        out.replace(it->first, it->second - it->first, mask);
    return out;
}

// The quote that closes a text opened by c; none when c opens none.
QChar ClosingQuote(QChar c)
{
    switch (c.unicode()) {
    case u'"':
    case u'\'':
        return c;
    case u'«':
        return u'»';
    case u'“':
    case u'„':
        return u'”';
    default:
        return {};
    }
}

// Where a value that begins at begin ends: a quoted text at its quote, an object or array at its
// bracket, a bare word at a blank or a delimiter, or with toLineEnd at the line's end; the end of the
// text when it is cut.
qsizetype ValueEnd(QStringView text, qsizetype begin, bool toLineEnd)
{
    const char16_t first = text[begin].unicode();
    if (const QChar close = ClosingQuote(text[begin]); !close.isNull()) {
        const qsizetype at = text.indexOf(close, begin + 1);
        return at < 0 ? text.size() : at + 1;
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
    const QStringView kDelimiters = toLineEnd ? u"\r\n" : u" \t&;,<>\"'}])\r\n";
    qsizetype j = begin;
    while (j < text.size() && !kDelimiters.contains(text[j]))
        ++j;
    return j;
}

// Whether the clause of a secret name ends at i: a line break, one of ; ! ? " ) ] } <, or a '.' or
// ',' that a blank or the text's end follows.
bool ClauseEndsAt(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (QStringView(u"\r\n;!?\")]}<").contains(c))
        return true;
    return (c == u'.' || c == u',') && (i + 1 == text.size() || text[i + 1].isSpace());
}

// The words with a digit in the clause that begins at i, up to its end: the values that a text names
// with the secret name before them ("ИНН кассира 7701234567"). The end of the clause.
qsizetype CollectClauseValues(QStringView text, qsizetype i, Spans& spans)
{
    const QStringView kNotInWord = u"\"'«»“”„()[]{}<>,;";
    while (i < text.size() && !ClauseEndsAt(text, i)) {
        if (text[i].isSpace() || kNotInWord.contains(text[i])) {
            ++i;
            continue;
        }
        const qsizetype begin = i;
        bool digit = false;
        while (i < text.size() && !text[i].isSpace() && !kNotInWord.contains(text[i]) && !ClauseEndsAt(text, i)) {
            digit = digit || text[i].isDigit();
            ++i;
        }
        if (digit)
            spans.emplace_back(begin, i);
    }
    return i;
}

// The values that follow secret names in a text: after ':' or '=' (quotes and blanks around) the
// value, a bare one after ':' to the line's end as a header's ("Authorization: Bearer x"); otherwise
// a quoted text right after the name, and the words with a digit in the rest of its clause.
void CollectValuesAfterNames(QStringView text, Spans& spans)
{
    auto skip = [&text](qsizetype j, QStringView chars) {
        while (j < text.size() && chars.contains(text[j]))
            ++j;
        return j;
    };
    qsizetype i = 0;
    while (i < text.size()) {
        if (!IsNameChar(text[i])) {
            ++i;
            continue;
        }
        const qsizetype nameBegin = i;
        while (i < text.size() && IsNameChar(text[i]))
            ++i;
        if (!IsSecretName(text.sliced(nameBegin, i - nameBegin)))
            continue;
        qsizetype j = skip(i, u" \t\"'");
        if (j < text.size() && (text[j] == u':' || text[j] == u'=')) {
            const bool header = text[j] == u':';
            j = skip(j + 1, u" \t");
            if (j >= text.size())
                continue;
            const qsizetype end = ValueEnd(text, j, header);
            if (end > j)
                spans.emplace_back(j, end);
            i = end;
            continue;
        }
        j = skip(i, u" \t");
        if (j < text.size() && !ClosingQuote(text[j]).isNull()) {
            const qsizetype end = ValueEnd(text, j, false);
            spans.emplace_back(j, end);
            i = end;
            continue;
        }
        i = CollectClauseValues(text, i, spans);
    }
}

// Runs of key characters that look like a key, outside the spans already masked.
void CollectKeyShapedRuns(QStringView text, Spans& spans)
{
    const Spans named = spans;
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

QString Mask(QStringView text, const QStringList& forms);

// A JSON object or array with its layout kept: a member of a secret name gets "***" for its value,
// so does a number that holds a secret, and a text value is masked as any text is.
QString MaskJson(QStringView json, const JsonValue& doc, const QStringList& forms)
{
    struct Edit {
        qsizetype begin, end;
        QString text;
    };
    std::vector<Edit> edits;
    const QString masked = u'"' + kMask + u'"';
    const auto walk = [&](const auto& self, const JsonValue& value) -> void {
        if (value.kind == JsonValue::Kind::String) {
            if (const QString text = Mask(value.text, forms); text != value.text)
                edits.push_back({value.begin, value.end, u'"' + JsonEscape(text) + u'"'});
        } else if (value.kind == JsonValue::Kind::Number && HoldsSecret(value.text, forms)) {
            edits.push_back({value.begin, value.end, masked});
        }
        for (const auto& [name, member] : value.members) {
            if (IsSecretName(name))
                edits.push_back({member.begin, member.end, masked});
            else
                self(self, member);
        }
        for (const JsonValue& item : value.items)
            self(self, item);
    };
    walk(walk, doc);
    // Values do not overlap: a masked member's value is not walked into.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin > b.begin; });
    QString out = json.toString();
    for (const Edit& edit : edits)
        out.replace(edit.begin, edit.end - edit.begin, edit.text);
    // A secret may also stand in a member's name.
    Spans spans;
    CollectOccurrences(out, forms, spans);
    return Replaced(out, std::move(spans), kMask);
}

QString Mask(QStringView text, const QStringList& forms)
{
    if (const std::optional<JsonValue> doc = ParseJson(text);
        doc && (doc->kind == JsonValue::Kind::Object || doc->kind == JsonValue::Kind::Array))
        return MaskJson(text, *doc, forms);
    Spans spans;
    CollectOccurrences(text, forms, spans);
    CollectValuesAfterNames(text, spans);
    CollectKeyShapedRuns(text, spans);
    return Replaced(text, std::move(spans), kMask);
}

} // namespace

bool IsSecretName(QStringView name)
{
    const QString lower = name.toString().toLower();
    if (std::any_of(std::begin(kSecretWords), std::end(kSecretWords),
                    [&lower](QStringView word) { return lower.contains(word); }))
        return true;
    const std::vector<QString> words = NameWords(name);
    return std::any_of(words.begin(), words.end(), [](const QString& word) {
        return std::find(std::begin(kSecretWholeWords), std::end(kSecretWholeWords), word) != std::end(kSecretWholeWords);
    });
}

QStringList SecretValuesOf(const QString& json)
{
    QStringList values;
    const std::optional<JsonValue> doc = ParseJson(json);
    if (!doc)
        return values;
    const auto collect = [&values](const auto& self, const JsonValue& value) -> void {
        for (const auto& [name, member] : value.members) {
            const bool scalar = member.kind == JsonValue::Kind::String || member.kind == JsonValue::Kind::Number;
            if (scalar && (IsSecretName(name) || SameAsciiText(name, u"Email") || SameAsciiText(name, u"Login")))
                values << member.text;
            self(self, member);
        }
        for (const JsonValue& item : value.items)
            self(self, item);
    };
    collect(collect, *doc);
    return values;
}

QString MaskForLog(QStringView text, const QStringList& secrets)
{
    return Mask(text, SecretForms(secrets));
}

QString AnswerLogText(const QString& answer, const QStringList& secrets)
{
    const std::optional<JsonValue> doc = ParseJson(answer);
    if (doc && doc->kind == JsonValue::Kind::Object) {
        for (const auto& [name, value] : doc->members)
            if (SameAsciiText(name, u"IsSucess") && SameAsciiText(value.text, u"true"))
                return {};
    }
    if (doc && (doc->kind == JsonValue::Kind::Object || doc->kind == JsonValue::Kind::Array))
        return MaskForLog(answer, secrets);
    // Only the first line is kept: masked before it is cut, so that a cut key is not short enough to pass.
    qsizetype lineEnd = 0;
    while (lineEnd < answer.size() && answer[lineEnd] != u'\r' && answer[lineEnd] != u'\n')
        ++lineEnd;
    QString firstLine = MaskForLog(QStringView(answer).left(lineEnd), secrets);
    if (firstLine.size() > kMaxFirstLine)
        firstLine = firstLine.left(kMaxFirstLine) + u'…';
    return QStringLiteral("not JSON, %1 characters, first line: %2").arg(answer.size()).arg(firstLine);
}

} // namespace nimbar
