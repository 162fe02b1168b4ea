#pragma once
// What "Текст" and "Кодировки" share: the memo printed line by line and the line-count label.
#include <QStringList>

class QLabel;
class QPlainTextEdit;

namespace quorbin {

class TPageLoop;

// The memos of the text pages take at most this many characters typed, pasted or dropped; what the
// program puts in (a file opened, a table) stays whole.
inline constexpr int kMaxMemoTyped = 4096;

// The memo's lines; an empty memo has none.
QStringList MemoTextLines(const QPlainTextEdit* memo);
// Inside loop->Run: each line through PrintStringWithFont (the flags and the font set before), a
// failing line ends the loop (Check), one event-loop turn between lines.
void PrintMemoLines(TPageLoop& loop, const QStringList& lines);
// The label shows the memo's line count now and after every change.
void BindLineCount(QPlainTextEdit* memo, QLabel* label);
void ShowLineCount(const QPlainTextEdit* memo, QLabel* label);

} // namespace quorbin
