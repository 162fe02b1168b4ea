#pragma once
// Secrets never reach the log file in clear. The rule, applied to the text of every line:
// a value that follows ':' or '=' (or ":=") is replaced by "***" when the words in front of the
// separator, back to the start of the text or the previous . , ; ( ) [ ] { } & : =, contain
// "password", "passwd", "pwd", "пароль" or "secret", or end in "token" ("AuthToken", but not
// "TokenCount"), in any letter case. The value is a quoted text ('...' runs with #$XX codes between
// them as the log quotes texts, or "..." with \" inside) where the line or a separator , ; ) ] }
// follows its closing quote, or else everything to the line's end, separators and quotes included.
// Empty values stay as they are.
// A raw text after a name may itself look like a quoted value followed by more ("a", b=c): a caller
// that knows where a value ends masks it by its name (MaskedValue) before it builds the line.
// Bytes dumped as hex are not covered: the log cannot tell which bytes of a frame are a password.
#include <string>
#include <string_view>

namespace common {

std::string MaskSecrets(std::string_view text);
// The same appended to out; scratch is room the rule works in. A caller that keeps both makes no
// allocation once they have grown to its lines.
void AppendMasked(std::string& out, std::string_view text, std::string& scratch);
// Whether a value named so is a secret, by the rule above.
bool IsSecretName(std::string_view name);
// "***" for a non-empty value of a secret name, otherwise the value.
std::string MaskedValue(std::string_view name, std::string_view value);

} // namespace common
