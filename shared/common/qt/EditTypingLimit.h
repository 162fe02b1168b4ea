#pragma once
// A line edit's or a memo's length limit that holds for what the user types or pastes only. A text
// the program puts in (a device value, a file chosen with "..." or opened, a restored setting) stays
// whole; QLineEdit's own maxLength would cut it. Typing into an edit already over the limit adds
// nothing; a paste is cut to the room left.
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace common {

// Sets the limit, or changes it.
void SetTypingLimit(QLineEdit* edit, int maxLength);
// The limit in force: the typing limit, else QLineEdit's maxLength.
int TypingLimit(const QLineEdit* edit);
// Turns the maxLength that a form gives its line edits below root into typing limits. Run once a
// form is built, before the program sets any text.
void UseTypingLimits(QWidget* root);

// The same for a memo: what is typed, pasted (keys, the middle button, the context menu), dropped or
// composed stops at maxLength characters, a line break counting as one.
void SetTypingLimit(QPlainTextEdit* memo, int maxLength);
int TypingLimit(const QPlainTextEdit* memo);

} // namespace common
