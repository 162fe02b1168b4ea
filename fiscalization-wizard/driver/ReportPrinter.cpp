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
// The longest a stop waits for a register that does not answer.
constexpr int kStopSeenWithinMs = 400;

void StopWhenAsked(const std::function<bool()>& stopRequested)
{
    if (stopRequested && stopRequested()) throw EAbort(common::GetRes("Операция прервана"));
}

// A line waits for a register that does not answer as long as the connection's time-out allows,
// in parts of at most kStopSeenWithinMs, each one try of the line with that part as its time-out,
// so a stop is seen between them.
struct AnswerWait {
    int tries = 1;
    int timeout = 0;
};

AnswerWait AnswerWaitOf(int connectionTimeout)
{
    if (connectionTimeout <= kStopSeenWithinMs) return {1, connectionTimeout};
    const int tries = (connectionTimeout + kStopSeenWithinMs - 1) / kStopSeenWithinMs;
    return {tries, (connectionTimeout + tries - 1) / tries};
}

void PrintLine(vontel::Vontel& drv, const QString& line, const std::function<bool()>& stopRequested, int answerTries)
{
    int busy = 0;
    int unanswered = 0;
    for (;;) {
        StopWhenAsked(stopRequested);
        drv.setStringForPrinting(ToVontel(line));
        const int code = drv.PrintString();
        // No answer after all its parts: the next lines would each wait as long. A stop asked for
        // meanwhile is the user's end, not an error. Any other refusal skips the line.
        if (code == vontel::rc::NoLink) {
            StopWhenAsked(stopRequested);
            if (++unanswered < answerTries) continue;
            CheckResult(drv, code);
        }
        if (!IsBusyCode(code)) return;
        BusyPause(kLinePauseMs);
        if (++busy == kLineAttempts) return;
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

    {
        const AnswerWait wait = AnswerWaitOf(drv.Timeout());
        TimeoutDuring parts(drv, wait.timeout);
        for (const QString& line : lines) PrintLine(drv, line, stopRequested, wait.tries);
    }
    drv.setStringQuantity(kFeedLines);
    CheckResult(drv, drv.FeedDocument());
    CheckResult(drv, drv.WaitForPrinting());
    drv.setCutType(true);
    drv.setModelParamNumber(kCutterParam);
    CheckResult(drv, drv.ReadModelParamValue());
    if (vontel::ToBoolean(drv.ModelParamValue())) drv.CutCheck();
}

} // namespace pellingo
