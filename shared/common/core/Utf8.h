#pragma once
// UTF-8 <-> UTF-16 for texts that come from outside (devices, files, datagrams): every malformed
// sequence becomes U+FFFD, so a bad byte never throws and never swallows the bytes after it.
#include <optional>
#include <string>
#include <string_view>

namespace common {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes one code point at data[pos] (pos < size) and advances pos. A malformed or truncated
// sequence, an overlong form, a surrogate or a value above U+10FFFF gives kReplacementChar and
// advances past its longest valid prefix only, so the next lead byte is never lost.
char32_t DecodeUtf8(std::string_view data, std::size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);
// Decodes one code point of UTF-16 at text[pos] (pos < size) and advances pos; a lone surrogate
// gives kReplacementChar.
char32_t DecodeUtf16(std::u16string_view text, std::size_t& pos);

std::u16string Utf8ToUtf16(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// The same appended to what out holds, so a caller can reuse its buffer.
void AppendUtf16AsUtf8(std::string& out, std::u16string_view text);
// The position of the first lone surrogate (a text that is not valid UTF-16), if any.
std::optional<std::size_t> FindLoneSurrogate(std::u16string_view text);
// The number of code points, malformed bytes counted as DecodeUtf8 counts them.
std::size_t Utf8Length(std::string_view utf8);
// The first `count` code points of `utf8`.
std::string_view Utf8Left(std::string_view utf8, std::size_t count);

} // namespace common
