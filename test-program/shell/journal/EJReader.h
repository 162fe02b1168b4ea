#pragma once
// Reading the journal's lines: after a request, GetEKLZData gives one line at a time in EKLZData
// until 169, which is the normal end and whose kept code ClearResult resets so the result panel
// shows success. Any other code ends the handler silently (Check); a stop ends the transfer with
// EKLZInterrupt. step runs one event-loop turn between lines and says whether a stop was asked.
#include "TDriver.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorbin {

using TEJLine = std::function<void(const QString& line)>;
using TEJStep = std::function<bool()>;

// The journal's "no line left".
inline constexpr int kEJNoMoreData = 169;

// Reads the lines of a request made before; true when a stop ended it (EKLZInterrupt called).
bool ReadEKLZLines(TDriver& drv, const TEJLine& onLine, const TEJStep& step);

// The session range read of "Чтение смен": per session SessionNumber, the request (checked), its
// lines (then EKLZInterrupt), onSession with the number of sessions done. A stop ends it before
// the next session and ends the lines of the current one.
struct TEJRangeRead {
    int first = 1;
    int last = 1;
    bool totals = false; // GetEKLZSessionTotal instead of GetEKLZJournal
};
void ReadEKLZSessions(TDriver& drv, const TEJRangeRead& range, const TEJLine& onLine,
                      const std::function<void(int done)>& onSession, const TEJStep& step);
// The number of sessions in the range (0 when the last is below the first).
int EJSessionCount(int first, int last);
// "Контрольная_лента_3-5.txt" or "Итоги_смен_3-5.txt".
QString EJDefaultFileName(bool totals, int first, int last);

} // namespace quorbin
