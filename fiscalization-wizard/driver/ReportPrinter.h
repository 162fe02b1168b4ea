#pragma once
// The registration report on the register's printer.
#include <QStringList>

#include <Vontel.h>

namespace pellingo {

// Characters per line of font 1 (GetFontMetrics must succeed); 40 when the font gives no width.
int ReportCharsPerLine(vontel::Vontel& drv);

// Prints each line (up to 5 tries while the printer is busy, other failures skip the line
// silently), feeds 8 lines, waits for the printer and cuts when the model has a cutter. A failing
// feed, wait or model-parameter read raises; the driver is disconnected in every case.
void PrintReportLines(vontel::Vontel& drv, const QStringList& lines);

} // namespace pellingo
