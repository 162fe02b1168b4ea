/*
 * Shared helpers for the pages that print a memo. The memo's text is split into lines, and each
 * line is sent to the device through PrintStringWithFont inside a TPageLoop. A label is kept
 * showing the memo's line count.
 */
#include "MemoPrinting.h"

#include "MemoLines.h"
#include "Page.h"
#include "PageLoop.h"
#include "PrintTextTables.h"
#include "QtText.h"
#include "untDriver.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace quorbin {

QStringList MemoTextLines(const QPlainTextEdit* memo)
{
    return TextLines(memo->toPlainText());
}

void PrintMemoLines(TPageLoop& loop, const QStringList& lines)
{
    TDriver& drv = Driver();
    for (const QString& line : lines) {
        loop.CheckStop();
        // MemoLineToDevice turns control pictures back into control codes, so the device gets the
        // bytes the memo only displays.
        drv.setStringForPrinting(MemoLineToDevice(line).toStdU16String());
        TPage::Check(drv.PrintStringWithFont());
        loop.Step();
    }
}

void ShowLineCount(const QPlainTextEdit* memo, QLabel* label)
{
    label->setText(common::GetResQ("Строк: %1").arg(MemoLineCount(memo->toPlainText())));
}

void BindLineCount(QPlainTextEdit* memo, QLabel* label)
{
    QObject::connect(memo, &QPlainTextEdit::textChanged, label, [memo, label] { ShowLineCount(memo, label); });
    // Without this first call the label would stay empty until the first edit.
    ShowLineCount(memo, label);
}

} // namespace quorbin
