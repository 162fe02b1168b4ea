/*
 * A page for the two annulments and the Belarusian close. Each button copies amounts from the
 * edits into the shared driver and then calls one driver method. The annulments go through
 * Unlocking, which runs the body as a page operation and then sends UnlockPort if the body
 * started. The close is an ordinary operation. Sums 1 to 4 are set through a table of driver
 * setters.
 */
#include "fmuRBReg.h"

#include "Application.h"
#include "FieldNumbers.h"
#include "FormRegistry.h"
#include "ui_fmuRBReg.h"
#include "untDriver.h"

namespace quorbin {

TfmRBReg::TfmRBReg(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmRBReg>())
{
    FUi->setupUi(this);
    connect(FUi->btnAnnulment, &QAbstractButton::clicked, this, [this] { Unlocking(&TfmRBReg::Annulment); });
    connect(FUi->btnAnnulmentRB, &QAbstractButton::clicked, this, [this] { Unlocking(&TfmRBReg::AnnulmentRB); });
    ConnectOperation(FUi->btnCloseCheckBel, &TfmRBReg::CloseCheckBel);
}

TfmRBReg::~TfmRBReg() = default;

void TfmRBReg::Unlocking(void (TfmRBReg::*body)())
{
    bool ran = false;
    PageOperation([this, body, &ran] {
        ran = true;
        (this->*body)();
    });
    // Not when another page's worker held the driver and the operation did not run.
    if (ran && DriverExists()) common::Guarded([] { Driver().UnlockPort(); }, this);
}

vontel::Currency TfmRBReg::Curr(const QLineEdit* edit, const char* field) const
{
    return CurrencyOfField(edit->text(), field);
}

void TfmRBReg::SetSumms(int count)
{
    // count takes edits from the front: Annulment sends only Summ1, and the other two send all
    // four. The two arrays must stay in step, and count may not exceed 4.
    const QLineEdit* edits[] = {FUi->edtSumm1, FUi->edtSumm2, FUi->edtSumm3, FUi->edtSumm4};
    using Setter = decltype(&vontel::Vontel::setSumm1);
    static constexpr Setter kSetters[] = {&vontel::Vontel::setSumm1, &vontel::Vontel::setSumm2,
                                          &vontel::Vontel::setSumm3, &vontel::Vontel::setSumm4};
    // Each field name comes from its position, so i = 2 gives "Summ3" and a refusal names that
    // field.
    for (int i = 0; i < count; ++i) (Driver().*kSetters[i])(Curr(edits[i], ("Summ" + std::to_string(i + 1)).c_str()));
}

void TfmRBReg::Annulment()
{
    SetSumms(1);
    TDriver& drv = Driver();
    drv.setDocumentNumber(StrToInt(FUi->edtDocumentNumber->text().toStdU16String()));
    drv.Annulment();
}

void TfmRBReg::AnnulmentRB()
{
    SetSumms(4);
    TDriver& drv = Driver();
    drv.setDocumentNumber(StrToInt(FUi->edtDocumentNumber->text().toStdU16String()));
    drv.AnnulmentRB();
}

void TfmRBReg::CloseCheckBel()
{
    SetSumms(4);
    TDriver& drv = Driver();
    drv.setDiscountValue(Curr(FUi->edtDiscountValue, "DiscountValue"));
    drv.setChargeValue(Curr(FUi->edtChargeValue, "ChargeValue"));
    drv.setDiscountOnCheck(FloatOfField(FUi->edtDiscountOnCheck->text(), common::GetRes("Скидка на чек")));
    drv.setDiscount1(Curr(FUi->edtDiscount1, "Discount1"));
    drv.setDiscount2(Curr(FUi->edtDiscount2, "Discount2"));
    drv.setDiscount3(Curr(FUi->edtDiscount3, "Discount3"));
    drv.setDiscount4(Curr(FUi->edtDiscount4, "Discount4"));
    drv.setUseTaxDiscountBel(FUi->chkUseTaxDiscountBel->isChecked());
    // Change is read only after a result of 0; any other result empties the field, so a stale
    // amount never remains.
    if (drv.CloseCheckBel() == 0)
        FUi->edtChange->setText(QString::fromStdString(drv.AmountToStr(drv.Change())));
    else
        FUi->edtChange->clear();
}

QUORBIN_REGISTER_PAGE(TfmRBReg)

} // namespace quorbin

#include "moc_fmuRBReg.cpp"
