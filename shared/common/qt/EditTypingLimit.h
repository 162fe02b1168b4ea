#pragma once
// A line edit's length limit that holds for what the user types or pastes only. A text the
// program puts in (a device value, a file chosen with "...", a restored setting) stays whole;
// QLineEdit's own maxLength would cut it. Typing into an edit already over the limit adds
// nothing; a paste is cut to the room left.
class QLineEdit;
class QWidget;

namespace common {

// Sets the limit, or changes it.
void SetTypingLimit(QLineEdit* edit, int maxLength);
// The limit in force: the typing limit, else QLineEdit's maxLength.
int TypingLimit(const QLineEdit* edit);
// Turns the maxLength that a form gives its line edits below root into typing limits. Run once a
// form is built, before the program sets any text.
void UseTypingLimits(QWidget* root);

} // namespace common
