#include "ReportPrinter.h"

#include "BusyRetry.h"
#include "DriverAccess.h"
#include "Errors.h"
#include "RegReport.h"
#include "VontelText.h"

#include <LangUtils.h>

namespace pellingo {

namespace {

constexpr int kLineAttempts = 5;
constexpr int kLinePauseMs = 50;
constexpr int kFeedLines = 8;
constexpr int kCutterParam = 35;

void PrintLine(vontel::Vontel& drv, const QString& line)
{
    for (int attempt = 1; attempt <= kLineAttempts; ++attempt) {
        drv.setStringForPrinting(ToVontel(line));
        const int code = drv.PrintString();
        // No answer (the driver's own codes are negative): the next lines would each wait as long.
        if (code < 0) CheckResult(drv, code);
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

    for (const QString& line : lines) {
        if (stopRequested && stopRequested()) throw EAbort(common::GetRes("Операция прервана"));
        PrintLine(drv, line);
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
