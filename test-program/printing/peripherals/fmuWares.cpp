/*
 * Page over one ware of the register's ware base, keyed by the code in edtWareCode. Each button
 * first sets that code on the driver, then reads, updates or removes the ware, or lists its cash
 * registers into memOut. A read fills the fields only on a zero result. The update sends every
 * field back, with the four tax combos mapped by index to Tax1 to Tax4.
 */
#include "fmuWares.h"

#include "FieldNumbers.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "PeripheralReports.h"
#include "QtText.h"
#include "ui_fmuWares.h"
#include "untDriver.h"
#include "untUtil.h"

namespace quorbin {

TfmWares::TfmWares(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmWares>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnReadWare, &TfmWares::ReadWare);
    ConnectOperation(FUi->btnUpdateWare, &TfmWares::UpdateWare);
    ConnectOperation(FUi->btnRemoveWare, &TfmWares::RemoveWare);
    ConnectOperation(FUi->btnGetWareBaseCashRegs, &TfmWares::GetCashRegs);
}

TfmWares::~TfmWares() = default;

// Gives the tax combos in the order Tax1 to Tax4, so combo i pairs with the i-th tax value in
// ReadWare.
std::array<QComboBox*, 4> TfmWares::Taxes() const
{
    return {FUi->cbTax1, FUi->cbTax2, FUi->cbTax3, FUi->cbTax4};
}

void TfmWares::ReadWare()
{
    TDriver& drv = Driver();
    drv.setWareCode(FUi->edtWareCode->value());
    if (drv.ReadWare() != 0) return;
    FUi->edtDepartment->setValue(drv.Department());
    FUi->edtPrice->setText(QString::fromStdString(drv.AmountToStr(drv.Price())));
    FUi->edtStringForPrinting->setText(QString::fromStdU16String(drv.StringForPrinting()));
    const std::array<vontel::Integer, 4> taxes{drv.Tax1(), drv.Tax2(), drv.Tax3(), drv.Tax4()};
    for (std::size_t i = 0; i < taxes.size(); ++i) Taxes()[i]->setCurrentIndex(taxes[i]);
}

void TfmWares::UpdateWare()
{
    // The price is converted before any driver property is set, so a field that is no number stops
    // the update with no call made.
    const vontel::Currency price = CurrencyOfField(FUi->edtPrice->text(), common::GetRes("Цена"));
    TDriver& drv = Driver();
    drv.setWareCode(FUi->edtWareCode->value());
    drv.setDepartment(FUi->edtDepartment->value());
    drv.setPrice(price);
    drv.setStringForPrinting(FUi->edtStringForPrinting->text().toStdU16String());
    drv.setTax1(FUi->cbTax1->currentIndex());
    drv.setTax2(FUi->cbTax2->currentIndex());
    drv.setTax3(FUi->cbTax3->currentIndex());
    drv.setTax4(FUi->cbTax4->currentIndex());
    drv.UpdateWare();
}

void TfmWares::RemoveWare()
{
    TDriver& drv = Driver();
    drv.setWareCode(FUi->edtWareCode->value());
    drv.RemoveWare();
}

void TfmWares::GetCashRegs()
{
    // The memo is cleared first, so a failed request leaves it empty.
    FUi->memOut->clear();
    TDriver& drv = Driver();
    drv.setWareCode(FUi->edtWareCode->value());
    if (drv.GetWareBaseCashRegs() != 0) return;
    ShowReport(FUi->memOut, WareRegisterReport(drv));
}

QUORBIN_REGISTER_PAGE(TfmWares)

} // namespace quorbin

#include "moc_fmuWares.cpp"
