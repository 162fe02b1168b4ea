/*
 * The "Операции ФН" page: each operation button, wired through ConnectOperation, clears the result
 * memo, gathers widget values and hands them to the FNReceiptCalls helpers before it runs the
 * driver command. The item sign, measure unit and tax system combos store the table codes as item
 * data, and the handlers read them back with currentData. The extended close takes sums 3 to 13
 * from the TfmExPayments startup dialog and the rest from this page. The agent operation also
 * needs the owning page set to hold a TfmFNAgent page.
 */
#include "fmuFNOperation.h"

#include "EError.h"
#include "FNReceiptCalls.h"
#include "ComboWidths.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "QtText.h"
#include "StartupDialogs.h"
#include "fmuExpayments.h"
#include "fmuFNAgent.h"
#include "ui_fmuFNOperation.h"
#include "untDriver.h"

#include <QRegularExpressionValidator>

namespace quorbin {

using common::GetResQ;

TfmFNOperation::TfmFNOperation(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmFNOperation>())
{
    FUi->setupUi(this);
    // The item data carries the code, because the codes have gaps and do not follow the row
    // numbers.
    for (const TCodeItem& item : PaymentItemSigns())
        FUi->cbPaymentItemSign->addItem(QStringLiteral("%1. ").arg(item.code) + GetResQ(item.text), item.code);
    for (const TCodeItem& item : MeasureUnits())
        FUi->cbMeasureUnit->addItem(QStringLiteral("%1. ").arg(item.code) + GetResQ(item.text), item.code);
    for (const TCodeItem& item : TaxSystems()) FUi->cbTaxSystem->addItem(GetResQ(item.text), item.code);
    FUi->cbPaymentItemSign->setCurrentIndex(0);
    FUi->cbMeasureUnit->setCurrentIndex(0);
    FUi->cbTaxSystem->setCurrentIndex(0);
    // The validator accepts digits only; it also accepts empty text.
    for (QLineEdit* edit : {FUi->edtNumerator, FUi->edtDenominator})
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    FitComboBoxes(this);
    // The checkbox decides which quantity input is active: divisional enables numerator and
    // denominator, and otherwise the plain quantity.
    connect(FUi->chkDivisionalQuantity, &QCheckBox::toggled, this, &TfmFNOperation::UpdateQuantityControls);
    UpdateQuantityControls();

    ConnectOperation(FUi->btnOpenCheck, &TfmFNOperation::OpenCheck);
    ConnectOperation(FUi->btnFNOpenCheckCorrection, &TfmFNOperation::OpenCheckCorrection);
    ConnectOperation(FUi->btnFNOperation, &TfmFNOperation::Operation);
    ConnectOperation(FUi->btnFNOperationAgent, &TfmFNOperation::OperationAgent);
    ConnectOperation(FUi->btnFNCloseCheckEx, &TfmFNOperation::CloseCheckEx);
    ConnectOperation(FUi->btnFNGetNonClearableSumm, &TfmFNOperation::GetNonClearableSumm);
    ConnectOperation(FUi->btnSysAdminCancelCheck, &TfmFNOperation::SysAdminCancelCheck);
    connect(FUi->btnExPayments, &QAbstractButton::clicked, this, &TfmFNOperation::ShowExPayments);
}

TfmFNOperation::~TfmFNOperation() = default;

void TfmFNOperation::UpdatePage()
{
    // Reapplies the quantity controls' enabled state from the checkbox.
    UpdateQuantityControls();
}

void TfmFNOperation::UpdateQuantityControls()
{
    const bool divisional = FUi->chkDivisionalQuantity->isChecked();
    FUi->edtQuantity->setEnabled(!divisional);
    FUi->edtNumerator->setEnabled(divisional);
    FUi->edtDenominator->setEnabled(divisional);
}

// The results of the two opens are left to the result panel.
void TfmFNOperation::OpenCheck()
{
    FUi->memResult->clear();
    TDriver& drv = Driver();
    // This is the same combo as the item's check type, but the coding differs: index 2 opens with
    // code 1, while an item sent at index 2 gets 3.
    drv.setCheckType(OpenCheckTypeOf(FUi->cbCheckType->currentIndex()));
    drv.OpenCheck();
}

void TfmFNOperation::OpenCheckCorrection()
{
    FUi->memResult->clear();
    TDriver& drv = Driver();
    drv.setCheckType(OpenCheckTypeOf(FUi->cbCheckType->currentIndex()));
    drv.FNOpenCheckCorrection();
}

// The qualified call reaches the free function that this member hides.
void TfmFNOperation::SetItemProperties()
{
    TReceiptItem item;
    item.taxValueEnabled = FUi->chbTaxValue->isChecked();
    item.summ1Enabled = FUi->chkSumm1EnabledPosition->isChecked();
    item.checkTypeIndex = FUi->cbCheckType->currentIndex();
    item.quantity = FUi->edtQuantity->text();
    item.taxValue = FUi->edtTaxValue->text();
    item.tax1Index = FUi->cbTax1->currentIndex();
    item.summ1 = FUi->edtSumm1Position->text();
    item.paymentTypeIndex = FUi->cbPaymentTypeSign->currentIndex();
    item.paymentItemCode = FUi->cbPaymentItemSign->currentData().toInt();
    item.departmentIndex = FUi->cbDepartment->currentIndex();
    item.price = FUi->edtPrice->text();
    item.name = FUi->edtName->text();
    item.measureUnitCode = FUi->cbMeasureUnit->currentData().toInt();
    item.divisionalQuantity = FUi->chkDivisionalQuantity->isChecked();
    item.numerator = FUi->edtNumerator->text();
    item.denominator = FUi->edtDenominator->text();
    quorbin::SetItemProperties(Driver(), item);
}

void TfmFNOperation::Operation()
{
    FUi->memResult->clear();
    SetItemProperties();
    Driver().FNOperation();
}

void TfmFNOperation::OperationAgent()
{
    FUi->memResult->clear();
    SetItemProperties();
    // The item's result goes through Check first; the agent page's four sends then follow in this
    // order.
    Check(Driver().FNOperation());
    // The agent page is looked up in the owner's page set; with no owner, or no such page, EError
    // is thrown.
    TfmFNAgent* agent = Owner() ? Owner()->PageByClass<TfmFNAgent>() : nullptr;
    if (!agent) throw common::EError("Cannot find Agent page");
    agent->SendAgentSignPosition();
    agent->SendAgentDataPosition();
    agent->SendSupplierINNPosition();
    agent->SendSupplierDataPosition();
}

void TfmFNOperation::CloseCheckEx()
{
    FUi->memResult->clear();
    TReceiptClose close;
    // Without the dialog, extra stays value-initialised, so sums 3 to 13 are sent as 0.
    if (auto* payments = StartupDialog<TfmExPayments>()) close.extra = payments->Summ;
    close.summ1 = FUi->edtSumm1->text();
    close.summ2 = FUi->edtSumm2->text();
    close.summ14 = FUi->edtSumm14->text();
    close.summ15 = FUi->edtSumm15->text();
    close.summ16 = FUi->edtSumm16->text();
    const QLineEdit* taxes[] = {FUi->edtTaxValue1, FUi->edtTaxValue2, FUi->edtTaxValue3,
                                FUi->edtTaxValue4, FUi->edtTaxValue5, FUi->edtTaxValue6};
    for (std::size_t k = 0; k < 6; ++k) close.taxValues[k] = taxes[k]->text();
    close.rounding = FUi->edtRoundingSumm->text();
    // currentData holds the tax system bit, not the row.
    close.taxSystemCode = FUi->cbTaxSystem->currentData().toInt();
    close.text = FUi->edtStringForPrint->text();
    TDriver& drv = Driver();
    SetCloseProperties(drv, close);
    // Report lines appear only when the close returns 0; otherwise the memo stays cleared.
    if (drv.FNCloseCheckEx() == 0) ShowReport(FUi->memResult, CloseLines(drv));
}

void TfmFNOperation::GetNonClearableSumm()
{
    FUi->memResult->clear();
    TDriver& drv = Driver();
    drv.FNGetNonClearableSumm();
    // NonClearableLines reads whatever sums the driver holds after the call.
    ShowReport(FUi->memResult, NonClearableLines(drv));
}

void TfmFNOperation::SysAdminCancelCheck()
{
    FUi->memResult->clear();
    TDriver& drv = Driver();
    drv.SysAdminCancelCheck();
    drv.setOperationBlockFirstString(0);
}

void TfmFNOperation::ShowExPayments()
{
    // This is the same instance that CloseCheckEx reads, so OK here changes sums 3 to 13 of the
    // next close.
    if (auto* payments = StartupDialog<TfmExPayments>()) payments->ShowModal();
}

QUORBIN_REGISTER_PAGE(TfmFNOperation)

} // namespace quorbin

#include "moc_fmuFNOperation.cpp"
