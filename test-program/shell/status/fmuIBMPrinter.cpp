/*
 * Page with two IBM status buttons and a clear button. Each status button clears the memo, makes
 * its call, checks the code and shows the matching report.
 */
#include "fmuIBMPrinter.h"

#include "FormRegistry.h"
#include "IBMStatusReports.h"
#include "MemoReport.h"
#include "ui_fmuIBMPrinter.h"
#include "untDriver.h"

namespace quorbin {

TfmIBMPrinter::TfmIBMPrinter(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmIBMPrinter>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnGetIBMStatus, &TfmIBMPrinter::GetIBMStatus);
    ConnectOperation(FUi->btnGetShortIBMStatus, &TfmIBMPrinter::GetShortIBMStatus);
    // Wired directly rather than as an operation, so clearing makes no driver call.
    connect(FUi->btnClear, &QPushButton::clicked, FUi->Memo, &QPlainTextEdit::clear);
}

TfmIBMPrinter::~TfmIBMPrinter() = default;

void TfmIBMPrinter::GetIBMStatus()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.GetIBMStatus());
    // Summ1 is read after the call, and the driver's AmountToStr formats it before the report gets
    // it.
    ShowReport(FUi->Memo, LongIBMReport(drv, QString::fromStdString(drv.AmountToStr(drv.Summ1()))));
}

void TfmIBMPrinter::GetShortIBMStatus()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    Check(drv.GetShortIBMStatus());
    ShowReport(FUi->Memo, ShortIBMReport(drv));
}

QUORBIN_REGISTER_PAGE(TfmIBMPrinter)

} // namespace quorbin

#include "moc_fmuIBMPrinter.cpp"
