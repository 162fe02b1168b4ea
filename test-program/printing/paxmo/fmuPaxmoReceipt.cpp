/*
 * Reads back the register's last receipt. Single queries show the operator number and the line or
 * code. The whole read streams lines into the memo and can append them to the receipt file.
 */
#include "fmuPaxmoReceipt.h"

#include "Dialogs.h"
#include "FormRegistry.h"
#include "LastReceipt.h"
#include "MemoReport.h"
#include "QtText.h"
#include "ReceiptFile.h"
#include "ui_fmuPaxmoReceipt.h"
#include "untDriver.h"

#include <QCoreApplication>

namespace quorbin {

namespace {

QString NumberLine(const char* name, vontel::Integer value)
{
    // Leading space, then the localised label: a name and 3 give " <name>: 3".
    return QStringLiteral(" %1: %2").arg(common::GetResQ(name)).arg(value);
}

} // namespace

TfmPaxmoReceipt::TfmPaxmoReceipt(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmPaxmoReceipt>())
{
    FUi->setupUi(this);
    UseFixedFont(FUi->Memo);
    ConnectOperation(FUi->btnReadLastReceipt, &TfmPaxmoReceipt::ReadLastReceipt);
    ConnectOperation(FUi->btnReadLastReceiptLine, &TfmPaxmoReceipt::ReadLastReceiptLine);
    ConnectOperation(FUi->btnReadLastReceiptMac, &TfmPaxmoReceipt::ReadLastReceiptMac);
    ConnectOperation(FUi->btnReadWholeReceipt, &TfmPaxmoReceipt::ReadWholeReceipt);
    ConnectOperation(FUi->btnSave, &TfmPaxmoReceipt::SaveToFile);
}

TfmPaxmoReceipt::~TfmPaxmoReceipt() = default;

bool TfmPaxmoReceipt::Query(vontel::Integer (TDriver::*method)())
{
    // Cleared first, so a failed call leaves the memo empty rather than showing the previous
    // answer.
    FUi->Memo->clear();
    TDriver& drv = Driver();
    // A non-zero result only returns false; nothing is raised here, and callers then skip their
    // extra line.
    if ((drv.*method)() != 0) return false;
    FUi->Memo->appendPlainText(NumberLine("Номер оператора", drv.OperatorNumber()));
    return true;
}

void TfmPaxmoReceipt::ReadLastReceipt()
{
    Query(&TDriver::ReadLastReceipt);
}

void TfmPaxmoReceipt::ReadLastReceiptLine()
{
    if (!Query(&TDriver::ReadLastReceiptLine)) return;
    FUi->Memo->appendPlainText(
        QStringLiteral(" %1: %2").arg(common::GetResQ("Данные"), QString::fromStdU16String(Driver().LineData())));
}

void TfmPaxmoReceipt::ReadLastReceiptMac()
{
    if (!Query(&TDriver::ReadLastReceiptMac)) return;
    FUi->Memo->appendPlainText(NumberLine("Номер КПК", Driver().KPKNumber()));
}

void TfmPaxmoReceipt::ReadWholeReceipt()
{
    FUi->Memo->clear();
    QStringList lines;
    // Each line shows as it comes, and the window stays alive on a long receipt.
    quorbin::ReadWholeReceipt(Driver(), lines, [this, &lines] {
        // turn runs right after each append, so back() is the line just read.
        FUi->Memo->appendPlainText(lines.back());
        QCoreApplication::processEvents();
    });
    // Reached only when the read ends without throwing; after the bound's EError nothing is saved.
    if (FUi->chbSaveReceipt->isChecked()) SaveReceipt(GetReceiptFileName(), lines);
}

void TfmPaxmoReceipt::SaveToFile()
{
    SaveReportAs(this, FUi->Memo,
                 {QString(), common::GetResQ("ЧекPaxmoK") + QStringLiteral(".txt"),
                  common::GetResQ("Текстовые файлы (*.txt)"), QStringLiteral("txt")});
}

QUORBIN_REGISTER_PAGE(TfmPaxmoReceipt)

} // namespace quorbin

#include "moc_fmuPaxmoReceipt.cpp"
