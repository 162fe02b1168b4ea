#pragma once
// The system ANSI code page (Windows-1251), by our own table. Every one of the 256 byte values maps to
// one character and back, so binary data survives the trip through text properties.
#include <string>
#include <string_view>

namespace common {

char16_t Cp1251ToChar(unsigned char byte);
// Characters the code page lacks become '?'.
unsigned char CharToCp1251(char16_t ch);

std::u16string Cp1251ToUtf16(std::string_view bytes);
std::string Utf16ToCp1251(std::u16string_view text);
// The same conversions appended to what out holds, so a caller can reuse its buffer.
void AppendCp1251AsUtf16(std::u16string& out, std::string_view bytes);
void AppendUtf16AsCp1251(std::string& out, std::u16string_view text);
std::string Cp1251ToUtf8(std::string_view bytes);
std::string Utf8ToCp1251(std::string_view utf8);
void AppendUtf8AsCp1251(std::string& out, std::string_view utf8);

} // namespace common
