/*
 * Prints the journal's four range reports on the register. Each report button runs Print as a page
 * operation with its report kind. Print reads the range from the page's controls at the time of
 * the click, sets it on the driver and then calls that kind's command; another button stops
 * printing.
 */
#include "fmuEJPrintReport.h"

#include "FormRegistry.h"
#include "ui_fmuEJPrintReport.h"
#include "untDriver.h"

namespace quorbin {

TfmEJPrintReport::TfmEJPrintReport(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmEJPrintReport>())
{
    FUi->setupUi(this);
    // Both dates start at today, so a date report of today needs no edits.
    FUi->dtpFirstSessionDate->setDate(QDate::currentDate());
    FUi->dtpLastSessionDate->setDate(QDate::currentDate());
    // The four buttons and their report kinds; each click calls Print with its kind.
    const std::pair<QPushButton*, TEJReport> reports[] = {
        {FUi->btnEKLZDepartmentReportInSessionsRange, TEJReport::DepartmentSessions},
        {FUi->btnEKLZSessionReportInSessionsRange, TEJReport::SessionSessions},
        {FUi->btnEKLZDepartmentReportInDatesRange, TEJReport::DepartmentDates},
        {FUi->btnEKLZSessionReportInDatesRange, TEJReport::SessionDates}};
    for (auto [button, report] : reports)
        connect(button, &QPushButton::clicked, this, [this, report = report] { PageOperation([this, report = report] { Print(report); }); });
    connect(FUi->btnInterruptPrint, &QPushButton::clicked, this, [this] { PageOperation([] { Driver().StopEKLZDocumentPrinting(); }); });
}

TfmEJPrintReport::~TfmEJPrintReport() = default;

void TfmEJPrintReport::Print(TEJReport report)
{
    TDriver& drv = Driver();
    // All range properties are set before the command, read from the controls at the moment of the
    // click.
    SetEJReportRange(drv, report, EJReportRange(*FUi));
    // The switch picks the command matching the kind, and its properties were set just before.
    switch (report) {
    case TEJReport::DepartmentSessions: drv.EKLZDepartmentReportInSessionsRange(); break;
    case TEJReport::SessionSessions: drv.EKLZSessionReportInSessionsRange(); break;
    case TEJReport::DepartmentDates: drv.EKLZDepartmentReportInDatesRange(); break;
    case TEJReport::SessionDates: drv.EKLZSessionReportInDatesRange(); break;
    }
}

QUORBIN_REGISTER_PAGE(TfmEJPrintReport)

} // namespace quorbin

#include "moc_fmuEJPrintReport.cpp"
