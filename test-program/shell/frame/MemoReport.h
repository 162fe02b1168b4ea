#pragma once
// Writing a report into a page's memo: the lines at once, with the memo's updates suspended, and
// the caret at the start.
#include <QStringList>

class QPlainTextEdit;

namespace quorbin {

void ShowReport(QPlainTextEdit* memo, const QStringList& lines);
// Appends lines to what the memo holds.
void AddReport(QPlainTextEdit* memo, const QStringList& lines);

} // namespace quorbin
