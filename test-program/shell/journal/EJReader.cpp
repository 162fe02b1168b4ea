/*
 * Reads journal lines from the driver, either those of one request made earlier or those of a
 * range of sessions with a request each. Each line goes to onLine, and step runs after every line
 * so a stop ends the transfer with EKLZInterrupt.
 */
#include "EJReader.h"

#include "QtText.h"

namespace quorbin {

bool ReadEKLZLines(TDriver& drv, const TEJLine& onLine, const TEJStep& step)
{
    for (;;) {
        const vontel::Integer code = drv.GetEKLZData();
        // 169 is the normal end, and ClearResult drops its kept code before returning false.
        if (code == kEJNoMoreData) {
            drv.ClearResult();
            return false;
        }
        // Any other failing code goes to Check before EKLZData is read.
        TDriver::Check(code);
        onLine(QString::fromStdU16String(drv.EKLZData()));
        if (step()) {
            drv.EKLZInterrupt();
            return true;
        }
    }
}

void ReadEKLZSessions(TDriver& drv, const TEJRangeRead& range, const TEJLine& onLine,
                      const std::function<void(int done)>& onSession, const TEJStep& step)
{
    bool stopped = false;
    for (int session = range.first; session <= range.last && !stopped; ++session) {
        drv.setSessionNumber(session);
        // A failing request goes to Check before any line of this session is read.
        TDriver::Check(range.totals ? drv.GetEKLZSessionTotal() : drv.GetEKLZJournal());
        for (;;) {
            const vontel::Integer code = drv.GetEKLZData();
            if (code == kEJNoMoreData) {
                drv.ClearResult();
                break;
            }
            TDriver::Check(code);
            onLine(QString::fromStdU16String(drv.EKLZData()));
            if (step()) {
                stopped = true;
                break;
            }
        }
        // EKLZInterrupt ends every session's transfer, whether it ended at 169 or at a stop.
        drv.EKLZInterrupt();
        // The count done runs from 1: for the range 3..5, session 4 reports 2.
        onSession(session - range.first + 1);
        // A second step between sessions lets a stop take effect before the next request.
        if (!stopped) stopped = step();
    }
}

// For example 3 and 5 give 3, and 5 and 3 give 0.
int EJSessionCount(int first, int last) { return last < first ? 0 : last - first + 1; }

QString EJDefaultFileName(bool totals, int first, int last)
{
    return QString::fromUtf8(totals ? "Итоги_смен_%1-%2.txt" : "Контрольная_лента_%1-%2.txt").arg(first).arg(last);
}

} // namespace quorbin
