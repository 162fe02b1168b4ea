#pragma once
// Secrets never reach the log file in clear. The rule, applied to the text of every line:
// a value that follows ':' or '=' (or ":=") is replaced by "***" when the words in front of the
// separator, back to the start of the text or the previous . , ; ( ) [ ] { } & : =, contain
// "password", "passwd", "pwd", "пароль" or "secret", or end in "token" ("AuthToken", but not
// "TokenCount"), in any letter case. The value is a quoted text ('...' runs with #$XX codes between
// them as the log quotes texts, or "..." with \" inside), or else everything to the line's end,
// separators included. Empty values stay as they are.
// Bytes dumped as hex are not covered: the log cannot tell which bytes of a frame are a password.
#include <string>
#include <string_view>

namespace common {

std::string MaskSecrets(std::string_view text);

} // namespace common
