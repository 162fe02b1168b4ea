/*
 * The "Чек коррекции" page: each of four buttons, wired through ConnectOperation, clears the memo
 * and drives one step of a correction receipt. The current build reads edtSumm1 to edtSumm12 by
 * name and sets them, together with the correction type, calculation sign and tax system, through
 * SetCorrection2Properties. It then checks the build and reports the receipt number, document
 * number and fiscal sign. The basis variant begins a correction receipt and sends the basis tags
 * before running the same build, while the older build sets only Summ1 and the check type.
 */
#include "fmuFNOperation2.h"

#include "FNReceiptCalls.h"
#include "ComboWidths.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "ui_fmuFNOperation2.h"
#include "untDriver.h"

#include <QLineEdit>

namespace quorbin {

TfmFNOperation2::TfmFNOperation2(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmFNOperation2>())
{
    FUi->setupUi(this);
    // A fixed font keeps the report lines aligned.
    UseFixedFont(FUi->Memo);
    FitComboBoxes(this);
    ConnectOperation(FUi->btnFNBeginCorrectionReceipt, &TfmFNOperation2::BeginCorrectionReceipt);
    ConnectOperation(FUi->btnFNBuildCorrectionReceipt2, &TfmFNOperation2::BuildCorrectionReceipt2);
    ConnectOperation(FUi->btnFNBuildCorrectionReceiptBasis, &TfmFNOperation2::BuildCorrectionReceiptBasis);
    ConnectOperation(FUi->btnFNBuildCorrectionReceipt, &TfmFNOperation2::BuildCorrectionReceipt);
}

TfmFNOperation2::~TfmFNOperation2() = default;

void TfmFNOperation2::BeginCorrectionReceipt()
{
    FUi->Memo->clear();
    Check(Driver().FNBeginCorrectionReceipt());
}

void TfmFNOperation2::Build2()
{
    std::array<QString, 12> summs;
    // The edits are found by name, so the form must have edtSumm1 to edtSumm12.
    for (int k = 1; k <= 12; ++k) summs[static_cast<std::size_t>(k - 1)] = findChild<QLineEdit*>(QStringLiteral("edtSumm%1").arg(k))->text();
    TDriver& drv = Driver();
    SetCorrection2Properties(drv, summs, FUi->cbCorrectionType->currentIndex(), FUi->cbCalculationSign->currentIndex(),
                             FUi->cbTaxSystem->currentIndex());
    Check(drv.FNBuildCorrectionReceipt2());
    ShowReport(FUi->Memo, CorrectionLines(drv));
}

void TfmFNOperation2::BuildCorrectionReceipt2()
{
    FUi->Memo->clear();
    Build2();
}

void TfmFNOperation2::BuildCorrectionReceiptBasis()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    // The order matters: begin the receipt, send the basis tags, then build; Build2 does not clear
    // the memo again.
    Check(drv.FNBeginCorrectionReceipt());
    SendCorrectionBasis(drv, FUi->edtCorrectionReason->text(), FUi->edtDocNumber->text(), FUi->dtpDate->date());
    Build2();
}

void TfmFNOperation2::BuildCorrectionReceipt()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    SetCorrection1Properties(drv, FUi->edtSumm1->text(), FUi->cbCalculationSign->currentIndex());
    Check(drv.FNBuildCorrectionReceipt());
    ShowReport(FUi->Memo, CorrectionLines(drv));
}

QUORBIN_REGISTER_PAGE(TfmFNOperation2)

} // namespace quorbin

#include "moc_fmuFNOperation2.cpp"
