#pragma once
// What the journal's pages share: the line reading into the memo, and the report range of the two
// report pages.
#include "TDriver.h"

#include <QDate>

class QPlainTextEdit;

namespace quorbin {

class TPageLoop;

// After a request: an empty line, " Тип ККМ: " with UDescription, an empty line, then every line
// of the journal with one leading space; a stop ends it with "<Прервано пользователем>".
void ReadLinesIntoMemo(TDriver& drv, QPlainTextEdit* memo, TPageLoop& loop);

// The report pages' four reports and their range.
enum class TEJReport { DepartmentSessions, SessionSessions, DepartmentDates, SessionDates };
struct TEJReportRange {
    bool full = false;
    int department = 0;
    int firstSession = 1;
    int lastSession = 1;
    QDate firstDate;
    QDate lastDate;
};
// ReportType, Department (department reports), then the sessions or the dates, in that order.
void SetEJReportRange(TDriver& drv, TEJReport report, const TEJReportRange& range);
vontel::Date ToDriverDate(const QDate& date);

// The range from a report page's controls (both pages name them alike).
template <class Ui>
TEJReportRange EJReportRange(const Ui& ui)
{
    return {ui.cbReportType->currentIndex() == 1, ui.seDepartment->value(), ui.seFirstSessionNumber->value(),
            ui.seLastSessionNumber->value(), ui.dtpFirstSessionDate->date(), ui.dtpLastSessionDate->date()};
}

} // namespace quorbin
