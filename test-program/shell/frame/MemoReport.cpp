#include "MemoReport.h"

#include <QPlainTextEdit>

namespace quorbin {

void ShowReport(QPlainTextEdit* memo, const QStringList& lines)
{
    memo->clear();
    AddReport(memo, lines);
}

void AddReport(QPlainTextEdit* memo, const QStringList& lines)
{
    // The lines go in as one text, so the memo lays out and paints once. appendPlainText starts a
    // new paragraph, which would drop a leading empty line in an empty memo.
    if (memo->document()->isEmpty()) memo->setPlainText(lines.join(u'\n'));
    else memo->appendPlainText(lines.join(u'\n'));
    memo->moveCursor(QTextCursor::Start);
}

} // namespace quorbin
