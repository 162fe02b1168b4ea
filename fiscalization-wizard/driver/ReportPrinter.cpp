#include "ReportPrinter.h"

#include "BusyRetry.h"
#include "DriverAccess.h"
#include "Errors.h"
#include "RegReport.h"
#include "VontelText.h"

#include <LangUtils.h>
#include <ResultCodes.h>

namespace pellingo {

namespace {

constexpr int kLineAttempts = 5;
constexpr int kLinePauseMs = 50;
constexpr int kFeedLines = 8;
constexpr int kCutterParam = 35;

void StopWhenAsked(const std::function<bool()>& stopRequested)
{
    if (stopRequested && stopRequested()) throw EAbort(common::GetRes("Операция прервана"));
}

// A must-succeed call of the end of the printing: a stop that ended its wait is the user's end.
void CheckResultOrStopped(vontel::Vontel& drv, int code)
{
    if (code == vontel::rc::Cancelled) throw EAbort(common::GetRes("Операция прервана"));
    CheckResult(drv, code);
}

void PrintLine(vontel::Vontel& drv, const QString& line, const std::function<bool()>& stopRequested)
{
    for (int attempt = 1; attempt <= kLineAttempts; ++attempt) {
        StopWhenAsked(stopRequested);
        drv.setStringForPrinting(ToVontel(line));
        const int code = drv.PrintString();
        // The stop ended the wait for the line's answer: the register may have taken the line, and
        // may print it yet. It is never sent again; the user is told to look at the tape.
        if (code == vontel::rc::Cancelled) {
            throw common::EError(QString::fromStdString(common::GetRes(
                                     "Печать остановлена до ответа ККТ на строку:\r\n%1\r\nККТ могла ее напечатать."))
                                     .arg(line.simplified())
                                     .toStdString());
        }
        // No answer: the next lines would each wait as long. A stop asked for meanwhile is the
        // user's end, not an error. Any other refusal skips the line.
        if (code == vontel::rc::NoLink) {
            StopWhenAsked(stopRequested);
            CheckResult(drv, code);
        }
        if (!IsBusyCode(code)) return;
        BusyPause(kLinePauseMs);
    }
}

} // namespace

int ReportCharsPerLine(vontel::Vontel& drv)
{
    drv.setFontType(1);
    CheckResult(drv, drv.GetFontMetrics());
    return CharsPerLine(drv.PrintWidth(), drv.CharWidth());
}

void PrintReportLines(vontel::Vontel& drv, const QStringList& lines, const std::function<bool()>& stopRequested)
{
    DisconnectAtEnd disconnect(drv);
    // From here the page's stop also ends the wait for the register's answer.
    vontel::CancelableWait cancelable(drv);

    for (const QString& line : lines) PrintLine(drv, line, stopRequested);
    drv.setStringQuantity(kFeedLines);
    CheckResultOrStopped(drv, drv.FeedDocument());
    CheckResultOrStopped(drv, drv.WaitForPrinting());
    drv.setCutType(true);
    drv.setModelParamNumber(kCutterParam);
    CheckResultOrStopped(drv, drv.ReadModelParamValue());
    if (vontel::ToBoolean(drv.ModelParamValue())) drv.CutCheck();
}

} // namespace pellingo
