#include "untUtil.h"

#include "DecimalText.h"
#include "EError.h"
#include "LangUtils.h"
#include "Money.h"
#include "Utf8.h"
#include "untTypes.h"

#include <array>
#include <cstdint>
#include <limits>

namespace common {

namespace {

constexpr std::size_t kMaxIntStrLength = 1024;
constexpr std::int64_t kMaxSumm = 10995116277;

// CP866 0x80..0xFF to Windows-1251. Box drawing and shading (0xB0..0xDF), 0xF9 (bullet operator),
// 0xFB (square root) and 0xFE (black square) have no place in Windows-1251.
constexpr std::array<std::uint8_t, 128> kCp866High = {
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, // 80 А..П
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, // 90 Р..Я
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, // A0 а..п
    '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  // B0
    '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  // C0
    '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  // D0
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF, // E0 р..я
    0xA8, 0xB8, 0xAA, 0xBA, 0xAF, 0xBF, 0xA1, 0xA2, 0xB0, '?',  0xB7, '?',  0xB9, 0xA4, '?',  0xA0, // F0 Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ nbsp
};

std::string BadValueText() { return GetRes("Некорректное значение в поле"); }

std::string Quoted(std::string_view text) { return '"' + std::string(text) + '"'; }

bool ParseSumm(std::string_view text, Currency& result)
{
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        if (c == ' ') continue;
        s += c == ',' ? '.' : c;
    }
    // The number as typed is held against the limit before it is rounded: 10995116277,004 is above
    // it, though it would round down to it.
    std::int64_t whole = 0;
    if (!StrToFixed(s, ".", 0, whole, Rounding::Ceiling) || whole > kMaxSumm) return false;
    // Then the typed decimal is rounded to the kopeck once, exactly; no "inf", "nan" or hex forms.
    std::int64_t kopecks = 0;
    if (!StrToFixed(s, ".", 2, kopecks)) return false;
    // No lower bound on the amount, but it must fit the 64-bit Currency.
    if (kopecks < std::numeric_limits<Currency>::min() / kKopeck) return false;
    result = kopecks * kKopeck;
    return true;
}

} // namespace

std::string StrToHex(std::string_view data, bool spaces)
{
    std::string hex = StrToHex(data);
    if (!spaces) {
        std::erase(hex, ' ');
    } else if (!data.empty()) {
        hex += ' ';
    }
    return hex;
}

std::string GetINN(std::string_view value) { return value.empty() ? GetRes("не задан") : std::string(value); }
std::string GetRNM(std::string_view value) { return GetINN(value); }
std::string GetSerialNumber(std::string_view value) { return value.empty() ? GetRes("не введен") : std::string(value); }

void CheckIntStr(std::string_view text, std::string_view fieldName)
{
    if (Utf8Length(text) > kMaxIntStrLength) throw EError(BadValueText() + ' ' + Quoted(fieldName));
}

std::uint8_t Char866To1251(std::uint8_t c) { return c < 0x80 ? c : kCp866High[c - 0x80]; }

std::string Str866To1251(std::string_view s)
{
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(Char866To1251(static_cast<std::uint8_t>(c)));
    return out;
}

std::uint16_t DecodeTCPPort(std::uint8_t code)
{
    return static_cast<std::uint16_t>(((code & 0xF0) << 8) | (code & 0x0F) | 0x30);
}

std::uint8_t EncodeTCPPort(std::uint16_t port)
{
    return static_cast<std::uint8_t>((((port & 0xF000) >> 12) << 4) | (port & 0x0F));
}

std::string GetBitStr(std::uint64_t value, int bit) { return BoolToYesNo(TestBit(value, bit)); }

EError BadFieldValue(std::string_view fieldName) { return EError(BadValueText() + "\r\n" + Quoted(fieldName)); }

Currency GetSumm(std::string_view text, std::string_view fieldName)
{
    Currency result = 0;
    if (!ParseSumm(text, result)) throw BadFieldValue(fieldName);
    return result;
}

} // namespace common
