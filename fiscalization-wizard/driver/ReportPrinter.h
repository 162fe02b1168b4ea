#pragma once
// The registration report on the register's printer.
#include <QStringList>

#include <functional>

#include <Vontel.h>

namespace pellingo {

// Characters per line of font 1 (GetFontMetrics must succeed); 40 when the font gives no width.
int ReportCharsPerLine(vontel::Vontel& drv);

// Prints each line (up to 5 tries while the printer is busy, any other failure skips the line
// silently), feeds 8 lines, waits for the printer and cuts when the model has a cutter. A line the
// device does not answer (-1) raises at once and is never sent again, as does a failing feed, wait
// or model-parameter read. stopRequested, asked before each try, ends the printing with the silent
// abort; a stop whose drv.CancelWait() (the caller's, from another thread) ended the wait for a
// line's answer raises an error naming the line, which the register may have printed. The driver
// is disconnected in every case.
void PrintReportLines(vontel::Vontel& drv, const QStringList& lines,
                      const std::function<bool()>& stopRequested = {});

} // namespace pellingo
