/*
 * Page for online payments: it sends a payment built from the combos and fields, reads the last
 * payment's status back into the same controls, and reads one requisite chosen from a list filled
 * from RequisiteItems.
 */
#include "fmuOnlinePay.h"

#include "FieldNumbers.h"
#include "FormRegistry.h"
#include "MoneyText.h"
#include "RegionalTexts.h"
#include "ui_fmuOnlinePay.h"
#include "untDriver.h"

namespace quorbin {

TfmOnlinePay::TfmOnlinePay(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmOnlinePay>())
{
    FUi->setupUi(this);
    // Each item carries its requisite number as data, so the 254 entry sends 254 and not its
    // index.
    for (const TRequisiteItem& item : RequisiteItems()) FUi->cbOPRequisiteNumber->addItem(item.text, item.number);
    FUi->cbOPRequisiteNumber->setCurrentIndex(0);
    ConnectOperation(FUi->btnOnlinePay, &TfmOnlinePay::OnlinePay);
    ConnectOperation(FUi->btnOPGetLastStatus, &TfmOnlinePay::GetLastStatus);
    ConnectOperation(FUi->btnOPGetLastRequisite, &TfmOnlinePay::GetLastRequisite);
}

TfmOnlinePay::~TfmOnlinePay() = default;

void TfmOnlinePay::OnlinePay()
{
    // The amount is converted before anything is sent.
    const vontel::Currency summ = CurrencyOfField(FUi->edtSumm1->text(), "Summ1");
    TDriver& drv = Driver();
    // System and transaction type are one-based on the driver, so combo index 0 sends 1; the
    // barcode input type is sent as the index itself.
    drv.setOPSystem(FUi->cbOPSystem->currentIndex() + 1);
    drv.setOPTransactionType(FUi->cbOPTransactionType->currentIndex() + 1);
    drv.setOPBarcodeInputType(FUi->cbOPBarcodeInputType->currentIndex());
    drv.setSumm1(summ);
    drv.setOPIdPayment(FUi->edtOPIdPayment->text().toStdU16String());
    drv.OnlinePay();
}

void TfmOnlinePay::GetLastStatus()
{
    // The fields are reset before the request, so a failed read leaves a zero sum and an empty
    // status and id.
    FUi->edtSumm1->setText(QStringLiteral("0"));
    FUi->edtOPTransactionStatus->clear();
    FUi->edtOPIdPayment->clear();
    TDriver& drv = Driver();
    if (drv.OPGetLastStatus() != 0) return;
    // The one-based driver values map back to combo indices by subtracting one.
    FUi->cbOPSystem->setCurrentIndex(drv.OPSystem() - 1);
    FUi->cbOPTransactionType->setCurrentIndex(drv.OPTransactionType() - 1);
    FUi->edtSumm1->setText(CurrToStr(drv.Summ1()));
    FUi->edtOPTransactionStatus->setText(OPTransactionStatusToStr(drv.OPTransactionStatus()));
    FUi->edtOPIdPayment->setText(QString::fromStdU16String(drv.OPIdPayment()));
}

void TfmOnlinePay::GetLastRequisite()
{
    FUi->edtOPRequisiteValue->clear();
    TDriver& drv = Driver();
    drv.setOPRequisiteNumber(FUi->cbOPRequisiteNumber->currentData().toInt());
    if (drv.OPGetLastRequisite() == 0) FUi->edtOPRequisiteValue->setText(QString::fromStdU16String(drv.OPRequisiteValue()));
}

QUORBIN_REGISTER_PAGE(TfmOnlinePay)

} // namespace quorbin

#include "moc_fmuOnlinePay.cpp"
