#pragma once
// A line edit's length limit that holds for what the user puts in only: typing, a paste (keys, the
// middle button or the context menu), a drop or an input method's text. A text the program puts in
// (a device value, a file chosen with "...", a restored setting) stays whole; QLineEdit's own
// maxLength would cut it. Typing into an edit already over the limit adds nothing; a paste is cut
// to the room left.
class QLineEdit;
class QString;
class QWidget;

namespace common {

// What the user hears when what was typed or put in did not fit.
enum class TypingLimitWord {
    Silent,
    Say, // a tip beside the edit names the limit
};

// Sets the limit, or changes it. A maxLength given to the edit itself later becomes its limit at
// the next input, so the edit never has two limits that disagree.
void SetTypingLimit(QLineEdit* edit, int maxLength, TypingLimitWord word = TypingLimitWord::Silent);
// The limit in force: the typing limit, else QLineEdit's maxLength.
int TypingLimit(const QLineEdit* edit);
// Turns the maxLength that a form gives its line edits below root into typing limits. Run once a
// form is built, before the program sets any text.
void UseTypingLimits(QWidget* root);
// The tip said for a limit of maxLength characters.
QString TypingLimitText(int maxLength);

} // namespace common
