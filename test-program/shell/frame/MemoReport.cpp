#include "MemoReport.h"

#include "EError.h"
#include "QtText.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QSaveFile>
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

void SaveReport(QPlainTextEdit* memo, const QString& fileName)
{
    QByteArray data;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        if (!block.next().isValid() && block.text().isEmpty()) break; // no line after the last break
        data += common::QStringToCp1251(block.text()) + "\r\n";
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw common::EError(common::GetRes("Не удается записать файл") + " " + fileName.toStdString());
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
