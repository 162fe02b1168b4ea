#include "Cp1251.h"

#include "Utf8.h"

#include <array>

namespace common {

namespace {

// Bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F and 0x00..0x7F are ASCII. 0x98 is unassigned in
// the code page and maps to U+0098 so that every byte survives the round trip.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

constexpr char16_t kCyrillicFirst = 0x0410; // А, byte 0xC0
constexpr char16_t kCyrillicLast = 0x044F;  // я, byte 0xFF

// A character beyond the BMP is one character the code page lacks: one '?'.
unsigned char CodePointToCp1251(char32_t cp) { return cp > 0xFFFF ? '?' : CharToCp1251(static_cast<char16_t>(cp)); }

} // namespace

char16_t Cp1251ToChar(unsigned char byte)
{
    if (byte < 0x80) return byte;
    if (byte >= 0xC0) return static_cast<char16_t>(kCyrillicFirst + (byte - 0xC0));
    return kHigh[byte - 0x80];
}

unsigned char CharToCp1251(char16_t ch)
{
    if (ch < 0x80) return static_cast<unsigned char>(ch);
    if (ch >= kCyrillicFirst && ch <= kCyrillicLast) return static_cast<unsigned char>(0xC0 + (ch - kCyrillicFirst));
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == ch) return static_cast<unsigned char>(0x80 + i);
    }
    return '?';
}

void AppendCp1251AsUtf16(std::u16string& out, std::string_view bytes)
{
    const std::size_t start = out.size();
    out.resize(start + bytes.size());
    char16_t* to = out.data() + start;
    for (char b : bytes) *to++ = Cp1251ToChar(static_cast<unsigned char>(b));
}

void AppendUtf16AsCp1251(std::string& out, std::u16string_view text)
{
    out.reserve(out.size() + text.size());
    for (std::size_t pos = 0; pos < text.size();) out += static_cast<char>(CodePointToCp1251(DecodeUtf16(text, pos)));
}

std::u16string Cp1251ToUtf16(std::string_view bytes)
{
    std::u16string out;
    AppendCp1251AsUtf16(out, bytes);
    return out;
}

std::string Utf16ToCp1251(std::u16string_view text)
{
    std::string out;
    AppendUtf16AsCp1251(out, text);
    return out;
}

std::string Cp1251ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char b : bytes) AppendUtf8(out, Cp1251ToChar(static_cast<unsigned char>(b)));
    return out;
}

std::string Utf8ToCp1251(std::string_view utf8)
{
    std::string out;
    AppendUtf8AsCp1251(out, utf8);
    return out;
}

void AppendUtf8AsCp1251(std::string& out, std::string_view utf8)
{
    out.reserve(out.size() + utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        // ASCII is the same in both: a run of it goes at once (the log's lines are mostly ASCII).
        const std::size_t run = pos;
        while (pos < utf8.size() && static_cast<unsigned char>(utf8[pos]) < 0x80) ++pos;
        out.append(utf8.data() + run, pos - run);
        if (pos < utf8.size()) out += static_cast<char>(CodePointToCp1251(DecodeUtf8(utf8, pos)));
    }
}

} // namespace common
