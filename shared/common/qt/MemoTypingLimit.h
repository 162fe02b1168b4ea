#pragma once
// A memo's length limit that holds for what the user puts in only, as a line edit's typing limit
// does (EditTypingLimit.h): typing, a line break, a paste (keys, the middle button or the context
// menu), a drop or an input method's text stop at the limit. A text the program puts in (a file
// opened, a table filled, a value read, a restored setting) stays whole however long. Typing into
// a memo already over the limit adds nothing; a paste is cut to the room left.
class QPlainTextEdit;

namespace common {

// Sets the limit in characters, a line break counting as one, or changes it.
void SetTypingLimit(QPlainTextEdit* memo, int maxLength);
// The limit in force; -1 for none.
int TypingLimit(const QPlainTextEdit* memo);

} // namespace common
