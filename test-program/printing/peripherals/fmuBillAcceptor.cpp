/*
 * Page for the bill acceptor's status, per-type registers and report. Each button runs one driver
 * command through `ConnectOperation`. On success it fills the memo with a report from
 * `PeripheralReports`; the report is built from the values the command left in the driver. The
 * memo is cleared first, so a failed command leaves it empty.
 */
#include "fmuBillAcceptor.h"

#include "FormRegistry.h"
#include "MemoReport.h"
#include "PeripheralReports.h"
#include "ui_fmuBillAcceptor.h"
#include "untDriver.h"

namespace quorbin {

TfmBillAcceptor::TfmBillAcceptor(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmBillAcceptor>())
{
    FUi->setupUi(this);
    // A fixed font keeps the report's aligned columns lined up.
    UseFixedFont(FUi->Memo);
    ConnectOperation(FUi->btnGetCashAcceptorStatus, &TfmBillAcceptor::GetStatus);
    ConnectOperation(FUi->btnGetCashAcceptorRegisters, &TfmBillAcceptor::GetRegisters);
    ConnectOperation(FUi->btnCashAcceptorReport, &TfmBillAcceptor::Report);
}

TfmBillAcceptor::~TfmBillAcceptor() = default;

void TfmBillAcceptor::GetStatus()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    // On a non-zero result the memo stays empty from the clear above.
    if (drv.GetCashAcceptorStatus() != 0) return;
    ShowReport(FUi->Memo, CashAcceptorStatusReport(drv));
}

void TfmBillAcceptor::GetRegisters()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    // The combo's index is the register set number, set before the command that reads it.
    drv.setRegisterNumber(FUi->cbRegisterNumber->currentIndex());
    if (drv.GetCashAcceptorRegisters() != 0) return;
    bool complete = false;
    const QStringList lines = CashAcceptorRegisterReport(drv, complete);
    // The caret goes to the start only for a report that ran to its end.
    if (complete)
        ShowReport(FUi->Memo, lines);
    else
        AddReport(FUi->Memo, lines);
}

void TfmBillAcceptor::Report()
{
    // The acceptor's report runs on the device; nothing is written to the memo.
    Driver().CashAcceptorReport();
}

QUORBIN_REGISTER_PAGE(TfmBillAcceptor)

} // namespace quorbin

#include "moc_fmuBillAcceptor.cpp"
