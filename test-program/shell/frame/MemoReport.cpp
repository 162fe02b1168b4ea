#include "MemoReport.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTextBlock>

namespace quorbin {

QString MemoText(const QPlainTextEdit* memo)
{
    return memo->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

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

QStringList ReportLines(const QPlainTextEdit* memo)
{
    QStringList lines;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        if (!block.next().isValid() && block.text().isEmpty()) break; // no line after the last break
        lines << block.text();
    }
    return lines;
}

void SaveReportAs(QWidget* parent, const QPlainTextEdit* memo, const common::SaveDialogSpec& spec)
{
    common::SaveTextFileAs(parent, spec, ReportLines(memo));
}

void UseFixedFont(QPlainTextEdit* memo)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    if (!font.exactMatch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    memo->setFont(font);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
}

} // namespace quorbin
