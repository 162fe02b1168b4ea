/*
 * Fills a memo with the journal lines of a request already made, and turns a report page's range
 * into driver properties. ReadLinesIntoMemo writes a header line and then hands ReadEKLZLines a
 * line handler and the page loop's StepStopped as the stop check. SetEJReportRange sets
 * ReportType, then the department, then the session numbers or the dates.
 */
#include "EJPageTools.h"

#include "EJReader.h"
#include "PageLoop.h"
#include "QtText.h"

#include <QPlainTextEdit>

namespace quorbin {

void ReadLinesIntoMemo(TDriver& drv, QPlainTextEdit* memo, TPageLoop& loop)
{
    // setPlainText replaces what the memo held with the header of the device description.
    memo->setPlainText(QStringLiteral("\n %1: %2\n").arg(common::GetResQ("Тип ККМ"), QString::fromStdU16String(drv.UDescription())));
    // A stop ends the transfer on the device and the lines so far stay, with no line of its own.
    ReadEKLZLines(drv, [memo](const QString& line) { memo->appendPlainText(u' ' + line); },
                  [&loop] { return loop.StepStopped(); });
}

vontel::Date ToDriverDate(const QDate& date) { return vontel::DateFromParts(date.year(), date.month(), date.day()); }

void SetEJReportRange(TDriver& drv, TEJReport report, const TEJReportRange& range)
{
    drv.setReportType(range.full);
    // Only the two department reports take a department.
    if (report == TEJReport::DepartmentSessions || report == TEJReport::DepartmentDates)
        drv.setDepartment(range.department);
    // The two session-range reports take session numbers; the two date reports take the first and
    // last dates.
    if (report == TEJReport::DepartmentSessions || report == TEJReport::SessionSessions) {
        drv.setFirstSessionNumber(range.firstSession);
        drv.setLastSessionNumber(range.lastSession);
    } else {
        drv.setFirstSessionDate(ToDriverDate(range.firstDate));
        drv.setLastSessionDate(ToDriverDate(range.lastDate));
    }
}

} // namespace quorbin
