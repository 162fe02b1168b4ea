/*
 * Drives the "НИ" page. Fiscalization goes through RunFiscalization with askNI true. The six other
 * buttons are wired from one table: each click runs PageOperation around Confirmed, which calls
 * ConfirmNI and calls the button's body with the driver only when the answer is yes. The report
 * bodies send the report type and a range of dates or session numbers. On success ShowRange writes
 * the driver's first and last sessions and dates back into the same controls.
 */
#include "fmuTaxOfficer.h"

#include "DigitKeyFilter.h"
#include "Fiscalization.h"
#include "FormRegistry.h"
#include "ControlParams.h"
#include "ui_fmuTaxOfficer.h"
#include "untDriver.h"

namespace quorbin {

namespace {

// Index 1 of cbReportType sends ReportType true; any other index sends false.
constexpr int kLongReport = 1; // item of cbReportType

} // namespace

TfmTaxOfficer::TfmTaxOfficer(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmTaxOfficer>())
{
    FUi->setupUi(this);
    for (QLineEdit* edit : {FUi->edtNewPasswordTI, FUi->edtRNM, FUi->edtINN}) TDigitKeyFilter::Install(edit);
    // The inspector's password is not kept between runs.
    common::ExcludeFromPersistence(FUi->edtNewPasswordTI);
    ConnectOperation(FUi->btnFiscalization, &TfmTaxOfficer::Fiscalization);
    // A table of pointers to members. A new button needs one row here and a body that takes
    // TDriver&.
    const std::pair<QAbstractButton*, void (TfmTaxOfficer::*)(TDriver&)> buttons[] = {
        {FUi->btnGetFiscalizationParameters, &TfmTaxOfficer::GetFiscalizationParameters},
        {FUi->btnGetRangeDatesAndSessions, &TfmTaxOfficer::GetRangeDatesAndSessions},
        {FUi->btnFiscalReportforDatesRange, &TfmTaxOfficer::FiscalReportForDatesRange},
        {FUi->btnFiscalReportforSessionRange, &TfmTaxOfficer::FiscalReportForSessionRange},
        {FUi->btnInterruptFullReport, &TfmTaxOfficer::InterruptFullReport},
        {FUi->btnOperationalTaxReport, &TfmTaxOfficer::OperationalTaxReport},
    };
    for (const auto& [button, body] : buttons)
        connect(button, &QAbstractButton::clicked, this, [this, body = body] { PageOperation([this, body = body] { Confirmed(body); }); });
}

TfmTaxOfficer::~TfmTaxOfficer() = default;

TFiscalizationFields TfmTaxOfficer::Fields() const
{
    return {FUi->edtNewPasswordTI, FUi->edtRNM, FUi->edtINN, FUi->seRegistrationNumber,
            FUi->edtFreeRegistration, FUi->edtSessionNumber, FUi->edtDate};
}

void TfmTaxOfficer::Confirmed(void (TfmTaxOfficer::*body)(TDriver&))
{
    TDriver& drv = Driver();
    // When ConfirmNI says no, the body is skipped, so the register gets no call for that button.
    if (ConfirmNI(drv, this, true)) (this->*body)(drv);
}

void TfmTaxOfficer::Fiscalization()
{
    RunFiscalization(Driver(), this, Fields(), &TDriver::Fiscalization, true);
}

void TfmTaxOfficer::GetFiscalizationParameters(TDriver& drv)
{
    ReadFiscalizationParameters(drv, Fields());
}

void TfmTaxOfficer::ShowRange(TDriver& drv)
{
    // After a report the driver's range overwrites what was typed: a request for sessions 2 to 8
    // can leave 3 to 9 showing.
    FUi->seFirstSessionNumber->setValue(drv.FirstSessionNumber());
    FUi->seLastSessionNumber->setValue(drv.LastSessionNumber());
    FUi->dtpFirstSessionDate->setDate(ToQDate(drv.FirstSessionDate()));
    FUi->dtpLastSessionDate->setDate(ToQDate(drv.LastSessionDate()));
}

void TfmTaxOfficer::GetRangeDatesAndSessions(TDriver& drv)
{
    // On failure the range controls keep what they held; nothing is cleared.
    if (drv.GetRangeDatesAndSessions() == 0) ShowRange(drv);
}

void TfmTaxOfficer::FiscalReportForDatesRange(TDriver& drv)
{
    drv.setReportType(FUi->cbReportType->currentIndex() == kLongReport);
    // Only the dates are sent here; the session numbers go with the session report instead.
    drv.setFirstSessionDate(FromQDate(FUi->dtpFirstSessionDate->date()));
    drv.setLastSessionDate(FromQDate(FUi->dtpLastSessionDate->date()));
    if (drv.FiscalReportForDatesRange() == 0) ShowRange(drv);
}

void TfmTaxOfficer::FiscalReportForSessionRange(TDriver& drv)
{
    drv.setReportType(FUi->cbReportType->currentIndex() == kLongReport);
    drv.setFirstSessionNumber(FUi->seFirstSessionNumber->value());
    drv.setLastSessionNumber(FUi->seLastSessionNumber->value());
    if (drv.FiscalReportForSessionRange() == 0) ShowRange(drv);
}

void TfmTaxOfficer::InterruptFullReport(TDriver& drv)
{
    drv.InterruptFullReport();
}

void TfmTaxOfficer::OperationalTaxReport(TDriver& drv)
{
    drv.PrintOperationalTaxReport();
}

QUORBIN_REGISTER_PAGE(TfmTaxOfficer)

} // namespace quorbin

#include "moc_fmuTaxOfficer.cpp"
