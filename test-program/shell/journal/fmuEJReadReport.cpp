/*
 * Reads one of four journal reports into the memo. Each button stands for one TEJReport, and each
 * press runs Read for that report inside the page loop. Read writes the form's range into the
 * driver, asks the device for that report, and then pulls its lines until the stream ends or Stop
 * is pressed.
 */
#include "fmuEJReadReport.h"

#include "FormRegistry.h"
#include "MemoReport.h"
#include "PageLoop.h"
#include "ui_fmuEJReadReport.h"
#include "untDriver.h"

namespace quorbin {

TfmEJReadReport::TfmEJReadReport(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmEJReadReport>())
{
    FUi->setupUi(this);
    UseFixedFont(FUi->Memo);
    FUi->dtpFirstSessionDate->setDate(QDate::currentDate());
    FUi->dtpLastSessionDate->setDate(QDate::currentDate());
    FLoop = new TPageLoop(this, FUi->btnStop, FUi->Memo);
    // One Read serves all four buttons, and only the TEJReport value differs between them.
    const std::pair<QPushButton*, TEJReport> reports[] = {
        {FUi->btnGetEKLZDepartmentReportInSessionsRange, TEJReport::DepartmentSessions},
        {FUi->btnGetEKLZSessionReportInSessionsRange, TEJReport::SessionSessions},
        {FUi->btnGetEKLZDepartmentReportInDatesRange, TEJReport::DepartmentDates},
        {FUi->btnGetEKLZSessionReportInDatesRange, TEJReport::SessionDates}};
    for (auto [button, report] : reports)
        connect(button, &QPushButton::clicked, this, [this, report = report] { FLoop->Run([this, report = report] { Read(report); }); });
}

TfmEJReadReport::~TfmEJReadReport() = default;

void TfmEJReadReport::Read(TEJReport report)
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    // The range properties are set before the request, and the device sees them in that order:
    // report type, department, then the first and last session or date.
    SetEJReportRange(drv, report, EJReportRange(*FUi));
    // Check ends Read on a non-zero code, so a failed request leaves the memo empty and reads no
    // lines.
    switch (report) {
    case TEJReport::DepartmentSessions: Check(drv.GetEKLZDepartmentReportInSessionsRange()); break;
    case TEJReport::SessionSessions: Check(drv.GetEKLZSessionReportInSessionsRange()); break;
    case TEJReport::DepartmentDates: Check(drv.GetEKLZDepartmentReportInDatesRange()); break;
    case TEJReport::SessionDates: Check(drv.GetEKLZSessionReportInDatesRange()); break;
    }
    ReadLinesIntoMemo(drv, FUi->Memo, *FLoop);
}

QUORBIN_REGISTER_PAGE(TfmEJReadReport)

} // namespace quorbin

#include "moc_fmuEJReadReport.cpp"
