#pragma once
// What "Текст" and "Кодировки" share: the memo printed line by line, the line-count label, and
// the memo's length limit.
#include <QStringList>

class QLabel;
class QPlainTextEdit;

namespace quorbin {

class TPageLoop;

// The memo's lines; an empty memo has none.
QStringList MemoTextLines(const QPlainTextEdit* memo);
// Inside loop->Run: each line through PrintStringWithFont (the flags and the font set before), a
// failing line ends the loop (Check), one event-loop turn between lines.
void PrintMemoLines(TPageLoop& loop, const QStringList& lines);
// The label shows the memo's line count now and after every change.
void BindLineCount(QPlainTextEdit* memo, QLabel* label);
void ShowLineCount(const QPlainTextEdit* memo, QLabel* label);
// Cuts what is typed or pasted beyond maxLength characters.
void LimitLength(QPlainTextEdit* memo, int maxLength);

} // namespace quorbin
