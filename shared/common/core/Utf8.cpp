/*
 * Converts between UTF-8 and UTF-16 one code point at a time: DecodeUtf8 and DecodeUtf16 read at a
 * caller's position and advance it, AppendUtf8 writes, and the string functions loop over them.
 * Malformed input yields U+FFFD, and every decode moves the position forward by at least one, so
 * the loops always end.
 */
#include "Utf8.h"

namespace common {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

} // namespace

char32_t DecodeUtf8(std::string_view data, std::size_t& pos)
{
    const auto lead = static_cast<unsigned char>(data[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t need;
    char32_t cp;
    // The bounds of the second byte exclude overlong forms, surrogates and values above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    // 0xC0 and 0xC1 could only start overlong forms, and leads from 0xF5 up exceed U+10FFFF, so
    // these, like a stray continuation byte, take the else branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        ++pos;
        return kReplacementChar;
    }
    std::size_t i = pos + 1;
    for (std::size_t k = 0; k < need; ++k, ++i) {
        // pos stops at the offending byte, not past it: E2 82 followed by 'A' gives U+FFFD and
        // then 'A'.
        if (i >= data.size()) {
            pos = i;
            return kReplacementChar;
        }
        const auto c = static_cast<unsigned char>(data[i]);
        const bool ok = k == 0 ? (c >= lo && c <= hi) : IsContinuation(c);
        if (!ok) {
            pos = i;
            return kReplacementChar;
        }
        // Six bits are added per byte: E2 82 AC gives 2, then 130, then 8364, which is U+20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    pos = i;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = DecodeUtf8(utf8, pos);
        // U+1F600 gives v = 0xF600, so the pair is 0xD83D, 0xDE00.
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

char32_t DecodeUtf16(std::u16string_view text, std::size_t& pos)
{
    const char16_t c = text[pos++];
    if (c < 0xD800 || c > 0xDFFF) return c;
    // A low surrogate that comes first, or a high one not followed by a low one, gives U+FFFD and
    // consumes only that one unit.
    if (c <= 0xDBFF && pos < text.size() && text[pos] >= 0xDC00 && text[pos] <= 0xDFFF) {
        return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[pos++]) - 0xDC00);
    }
    return kReplacementChar;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    AppendUtf16AsUtf8(out, text);
    return out;
}

void AppendUtf16AsUtf8(std::string& out, std::u16string_view text)
{
    out.reserve(out.size() + text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        // ASCII is one byte in UTF-8: a run of it goes at once.
        std::size_t end = pos;
        while (end < text.size() && text[end] < 0x80) ++end;
        const std::size_t at = out.size();
        out.resize(at + (end - pos));
        for (std::size_t k = pos; k < end; ++k) out[at + (k - pos)] = static_cast<char>(text[k]);
        pos = end;
        // The run ended at a non-ASCII unit, which is decoded as one code point together with its
        // pair if it has one.
        if (pos < text.size()) AppendUtf8(out, DecodeUtf16(text, pos));
    }
}

std::size_t Utf8Length(std::string_view utf8)
{
    std::size_t n = 0;
    // n counts DecodeUtf8 calls, so a malformed sequence consumed in one call counts as one.
    for (std::size_t pos = 0; pos < utf8.size(); ++n) DecodeUtf8(utf8, pos);
    return n;
}

std::string_view Utf8Left(std::string_view utf8, std::size_t count)
{
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < utf8.size(); ++n) DecodeUtf8(utf8, pos);
    // The cut falls where DecodeUtf8 stops, never inside a sequence it read whole; a count past
    // the end returns the whole text.
    return utf8.substr(0, pos);
}

std::optional<std::size_t> FindLoneSurrogate(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A valid pair is stepped over at once, so its low half is not taken for a lone surrogate.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            return i;
    }
    return std::nullopt;
}

} // namespace common
