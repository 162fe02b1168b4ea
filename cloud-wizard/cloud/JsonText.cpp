/*
 * Parses JSON text by recursive descent into a JsonValue tree. Each value keeps its kind, its
 * decoded text or children, and its start and end offsets in the source, and numbers stay as their
 * source text. JsonEscape goes the other way for string content, and SameAsciiText compares texts
 * while folding only A to Z.
 */
#include "JsonText.h"

namespace nimbar {

JsonValue::JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
JsonValue::~JsonValue() = default;

namespace {

// Value fails once depth passes this, so nesting more than 256 levels below the top value is
// rejected rather than recursed into.
constexpr int kMaxDepth = 256;

class Parser {
public:
    explicit Parser(QStringView text) : s(text) {}

    // The whole text must be one value with only blanks around it. "1 2" fails at the leftover
    // "2", and empty text fails in Number.
    std::optional<JsonValue> Document()
    {
        JsonValue value;
        SkipSpace();
        if (!Value(value, 0))
            return std::nullopt;
        SkipSpace();
        if (pos != s.size())
            return std::nullopt;
        return value;
    }

private:
    QStringView s;
    qsizetype pos = 0;

    bool AtEnd() const { return pos >= s.size(); }
    // Past the end Peek gives NUL, which no branch accepts, so truncated input fails instead of
    // reading outside the view.
    char16_t Peek() const { return AtEnd() ? u'\0' : s[pos].unicode(); }

    void SkipSpace()
    {
        while (!AtEnd()) {
            const char16_t c = Peek();
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                break;
            ++pos;
        }
    }

    // mid is clipped at the end of the text, so a truncated "tru" simply fails to compare.
    bool Literal(QStringView word)
    {
        if (s.mid(pos, word.size()) != word)
            return false;
        pos += word.size();
        return true;
    }

    bool Value(JsonValue& out, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        // The span covers the whole value, including quotes and brackets, and end is set even when
        // parsing fails.
        out.begin = pos;
        bool ok = false;
        switch (Peek()) {
        case u'{':
            ok = Object(out, depth);
            break;
        case u'[':
            ok = Array(out, depth);
            break;
        case u'"':
            out.kind = JsonValue::Kind::String;
            ok = String(out.text);
            break;
        case u't':
            out.kind = JsonValue::Kind::True;
            out.text = QStringLiteral("true");
            ok = Literal(u"true");
            break;
        case u'f':
            out.kind = JsonValue::Kind::False;
            out.text = QStringLiteral("false");
            ok = Literal(u"false");
            break;
        case u'n':
            out.kind = JsonValue::Kind::Null;
            out.text = QStringLiteral("null");
            ok = Literal(u"null");
            break;
        // Any other first character lands here, so Number is also where unexpected characters are
        // rejected.
        default:
            out.kind = JsonValue::Kind::Number;
            ok = Number(out.text);
        }
        out.end = pos;
        return ok;
    }

    // "open item, item, ... close" with white space anywhere between; pos is at the opening character.
    template <class ParseItem>
    bool Sequence(char16_t close, ParseItem item)
    {
        // pos starts on the opening bracket. A comma must be followed by an item, so "[1,]" fails
        // when the item parser meets the bracket.
        ++pos;
        SkipSpace();
        if (Peek() == close) {
            ++pos;
            return true;
        }
        for (;;) {
            SkipSpace();
            if (!item())
                return false;
            SkipSpace();
            if (Peek() == u',') {
                ++pos;
                continue;
            }
            if (Peek() != close)
                return false;
            ++pos;
            return true;
        }
    }

    bool Object(JsonValue& out, int depth)
    {
        out.kind = JsonValue::Kind::Object;
        // Members are appended in document order, and a repeated name is kept twice, not merged.
        return Sequence(u'}', [&] {
            QString name;
            if (Peek() != u'"' || !String(name))
                return false;
            SkipSpace();
            if (Peek() != u':')
                return false;
            ++pos;
            SkipSpace();
            JsonValue value;
            if (!Value(value, depth + 1))
                return false;
            out.members.emplace_back(std::move(name), std::move(value));
            return true;
        });
    }

    bool Array(JsonValue& out, int depth)
    {
        out.kind = JsonValue::Kind::Array;
        return Sequence(u']', [&] {
            JsonValue value;
            if (!Value(value, depth + 1))
                return false;
            out.items.push_back(std::move(value));
            return true;
        });
    }

    static int HexDigit(char16_t c)
    {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

    bool String(QString& out)
    {
        ++pos; // opening quote
        out.clear();
        while (!AtEnd()) {
            const char16_t c = s[pos++].unicode();
            if (c == u'"')
                return true;
            if (c < 0x20)
                return false;
            if (c != u'\\') {
                out += QChar(c);
                continue;
            }
            if (AtEnd())
                return false;
            const char16_t e = s[pos++].unicode();
            switch (e) {
            case u'"': out += u'"'; break;
            case u'\\': out += u'\\'; break;
            case u'/': out += u'/'; break;
            case u'b': out += u'\b'; break;
            case u'f': out += u'\f'; break;
            case u'n': out += u'\n'; break;
            case u'r': out += u'\r'; break;
            case u't': out += u'\t'; break;
            case u'u': {
                if (pos + 4 > s.size())
                    return false;
                int code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int d = HexDigit(s[pos++].unicode());
                    if (d < 0)
                        return false;
                    code = code * 16 + d;
                }
                out += QChar(char16_t(code));
                break;
            }
            default:
                return false;
            }
        }
        // Text that ends before the closing quote is an error.
        return false;
    }

    bool Digits()
    {
        const qsizetype start = pos;
        while (Peek() >= u'0' && Peek() <= u'9')
            ++pos;
        return pos > start;
    }

    // Follows JSON's number form: an optional minus, then either a lone 0 or digits, with an
    // optional fraction and exponent. "01" stops after the 0, leaving "1" for the caller to
    // reject, and "-1.5e3" is kept verbatim.
    bool Number(QString& out)
    {
        const qsizetype start = pos;
        if (Peek() == u'-')
            ++pos;
        if (Peek() == u'0')
            ++pos;
        else if (!Digits())
            return false;
        if (Peek() == u'.') {
            ++pos;
            if (!Digits())
                return false;
        }
        if (Peek() == u'e' || Peek() == u'E') {
            ++pos;
            if (Peek() == u'+' || Peek() == u'-')
                ++pos;
            if (!Digits())
                return false;
        }
        out = s.mid(start, pos - start).toString();
        return true;
    }
};

} // namespace

std::optional<JsonValue> ParseJson(QStringView text)
{
    return Parser(text).Document();
}

// Escapes only the string content and adds no surrounding quotes. Quote, backslash and control
// characters are escaped; everything else, non-ASCII included, is copied.
QString JsonEscape(QStringView value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (QChar ch : value) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\b': out += QStringLiteral("\\b"); break;
        case u'\f': out += QStringLiteral("\\f"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default:
            if (c < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
            else
                out += ch;
        }
    }
    return out;
}

// Only A to Z are folded, so Cyrillic and other letters must match exactly, and texts of different
// lengths never match.
bool SameAsciiText(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace nimbar
