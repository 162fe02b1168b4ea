/*
 * Reads report-buffer lines through the driver. Before every ReadReportBufferLine call, each walk
 * sets the line number, format and document on the driver. Each line read becomes memo text that
 * is handed to the walk's add. check runs before each call and step runs after each line.
 */
#include "ReportBufferWalk.h"

#include "QtText.h"
#include "untUtil.h"

namespace quorbin {

QString ReportBufferLineText(TDriver& drv)
{
    const vontel::Text line = drv.StringForPrinting();
    if (drv.PrintBufferFormat() == 0)
        return QString::fromStdString(common::StrToHex(vontel::TextToBytes(line), true));
    return QString::fromStdU16String(line);
}

int ReadReportLines(TDriver& drv, int document, int format, const TReportWalk& walk)
{
    // The line count has no upper bound: only a non-zero read result, or check ending the walk,
    // leaves the loop.
    for (int line = 0;; ++line) {
        walk.check();
        drv.setLineNumber(line);
        drv.setPrintBufferFormat(format);
        drv.setDocumentNumber(document);
        if (const int code = drv.ReadReportBufferLine()) return code;
        walk.add(ReportBufferLineText(drv));
        walk.step();
    }
}

int ReadWholeReportBuffer(TDriver& drv, int format, const TReportWalk& walk)
{
    for (int report = 0; report <= kLastReport; ++report) {
        for (int line = 0;; ++line) {
            walk.check();
            drv.setDocumentNumber(report);
            drv.setLineNumber(line);
            drv.setPrintBufferFormat(format);
            const int code = drv.ReadReportBufferLine();
            if (code == kReportBufferEnd && line > 0) break;
            if (code != 0) return code;
            // The report header is added only before a line that was read successfully, so a
            // report with no lines gets no header.
            if (line == 0) walk.add(common::GetResQ("<Отчет №%1>").arg(report));
            walk.add(ReportBufferLineText(drv));
            walk.step();
        }
    }
    return 0;
}

} // namespace quorbin
