#pragma once
// Reading the device's report buffer line by line: one report, or every report from 0 to 255. The
// walks are plain functions; the page gives them where the lines go and what runs between calls
// (the stoppable loop's stop check and its event-loop turn).
#include "TDriver.h"

#include <QString>

#include <functional>

namespace quorbin {

// The answer that ends a report: no line with that number.
inline constexpr int kReportBufferEnd = 209;
inline constexpr int kLastReport = 255;

struct TReportWalk {
    std::function<void(const QString&)> add; // one memo line
    std::function<void()> check;             // before each call: may end the walk (stop asked)
    std::function<void()> step;              // after each line read
};

// The memo's text for the line just read: with PrintBufferFormat 0 (read back from the driver)
// the line's bytes in Windows-1251 as hex, "41 42 ", else StringForPrinting as it stands.
QString ReportBufferLineText(TDriver& drv);

// Lines 0, 1, ... of the report until a read fails; returns that result.
int ReadReportLines(TDriver& drv, int document, int format, const TReportWalk& walk);
// Reports 0 to 255, each under "<Отчет №r>": 209 ends a report, and the walk when the report has
// no line; any other failure ends the walk. Returns the result that ended it, 0 after report 255.
int ReadWholeReportBuffer(TDriver& drv, int format, const TReportWalk& walk);

} // namespace quorbin
