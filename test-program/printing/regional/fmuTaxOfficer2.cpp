/*
 * Runs the tax inspector's three operations, each behind ConfirmNI. The constructor connects each
 * button to a lambda that runs Confirmed with that button's body inside PageOperation. Confirmed
 * asks ConfirmNI, runs the body, and clears every result line edit when the body returns false.
 * Each body copies inputs from the widgets into the driver, calls one driver method, and shows
 * results only when that method returns 0.
 */
#include "fmuTaxOfficer2.h"

#include "DateText.h"
#include "DeviceStatusReports.h"
#include "Fiscalization.h"
#include "FormRegistry.h"
#include "ui_fmuTaxOfficer2.h"
#include "untDriver.h"

namespace quorbin {

TfmTaxOfficer2::TfmTaxOfficer2(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmTaxOfficer2>())
{
    FUi->setupUi(this);
    // Pairing each button with its body lets all three share the same confirm-then-clear path in
    // Confirmed.
    const std::pair<QAbstractButton*, bool (TfmTaxOfficer2::*)(TDriver&)> buttons[] = {
        {FUi->btnShortReportInSessionRange, &TfmTaxOfficer2::ShortReportInSessionRange},
        {FUi->btnShortReportInDatesRange, &TfmTaxOfficer2::ShortReportInDatesRange},
        {FUi->btnReadEKLZActivizationParams, &TfmTaxOfficer2::ReadEKLZActivizationParams},
    };
    for (const auto& [button, body] : buttons)
        connect(button, &QAbstractButton::clicked, this, [this, body = body] { PageOperation([this, body = body] { Confirmed(body); }); });
}

TfmTaxOfficer2::~TfmTaxOfficer2() = default;

void TfmTaxOfficer2::Confirmed(bool (TfmTaxOfficer2::*body)(TDriver&))
{
    TDriver& drv = Driver();
    // A No from ConfirmNI returns early: the body never runs and nothing is cleared. Only a body
    // returning false clears the seven line edits; spin boxes and date pickers keep their values.
    if (!ConfirmNI(drv, this, false) || (this->*body)(drv)) return;
    for (QLineEdit* field : {FUi->edtECRDate, FUi->edtSessionNumber, FUi->edtSumm1, FUi->edtSumm2, FUi->edtSumm3,
                             FUi->edtSumm4, FUi->edtEKLZNumber})
        field->clear();
}

void TfmTaxOfficer2::ShowShortReport(TDriver& drv)
{
    FUi->seFirstSessionNumber->setValue(drv.FirstSessionNumber());
    FUi->seLastSessionNumber->setValue(drv.LastSessionNumber());
    FUi->dtpFirstSessionDate->setDate(ToQDate(drv.FirstSessionDate()));
    FUi->dtpLastSessionDate->setDate(ToQDate(drv.LastSessionDate()));
    // The four sums are formatted by drv.AmountToStr; in the tests Currency{10000} shows as
    // "1.00".
    const std::pair<QLineEdit*, vontel::Currency> sums[] = {
        {FUi->edtSumm1, drv.Summ1()}, {FUi->edtSumm2, drv.Summ2()}, {FUi->edtSumm3, drv.Summ3()}, {FUi->edtSumm4, drv.Summ4()}};
    for (const auto& [field, sum] : sums) field->setText(QString::fromStdString(drv.AmountToStr(sum)));
}

bool TfmTaxOfficer2::ShortReportInSessionRange(TDriver& drv)
{
    // The spin box values go to the driver before the call; the tests expect the sets of 1 and 5,
    // then GetShortReportInSessionRange.
    drv.setFirstSessionNumber(FUi->seFirstSessionNumber->value());
    drv.setLastSessionNumber(FUi->seLastSessionNumber->value());
    if (drv.GetShortReportInSessionRange() != 0) return false;
    ShowShortReport(drv);
    return true;
}

bool TfmTaxOfficer2::ShortReportInDatesRange(TDriver& drv)
{
    // Dates pass through FromQDate; the test journal records them as 01.01.2024 and 09.01.2024.
    drv.setFirstSessionDate(FromQDate(FUi->dtpFirstSessionDate->date()));
    drv.setLastSessionDate(FromQDate(FUi->dtpLastSessionDate->date()));
    if (drv.GetShortReportInDatesRange() != 0) return false;
    ShowShortReport(drv);
    return true;
}

bool TfmTaxOfficer2::ReadEKLZActivizationParams(TDriver& drv)
{
    // On success the session number, EKLZ number and date replace their fields; the sums are left
    // as they were.
    drv.setRegistrationNumber(FUi->seRegistrationNumber->value());
    if (drv.ReadEKLZActivizationParams() != 0) return false;
    FUi->edtECRDate->setText(DateToText(drv.Date()));
    FUi->edtSessionNumber->setText(QString::number(drv.SessionNumber()));
    FUi->edtEKLZNumber->setText(QString::fromStdU16String(drv.EKLZNumber()));
    return true;
}

QUORBIN_REGISTER_PAGE(TfmTaxOfficer2)

} // namespace quorbin

#include "moc_fmuTaxOfficer2.cpp"
