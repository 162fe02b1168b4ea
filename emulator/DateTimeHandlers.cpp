// The device clock: the date is set, then confirmed with the same date; the time is set alone.
#include "DeviceModel.h"
#include "Handlers.h"
#include "VirtualRegister.h"

#include <cmath>

namespace emu {

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

constexpr double kFirstDate = 36526; // 01.01.2000: the device's clock starts there

Integer SetDate(Call& c)
{
    // Whole days only. The accepted range runs from 36526 up to, but not including, 36526 + 36600.
    // The date is kept pending, not applied.
    double day = std::floor(c.in.Date().value);
    if (!(day >= kFirstDate && day < kFirstDate + 100 * 366))
        return rc::BadDateFormat;
    Transient& t = c.device.transient();
    t.datePending = true;
    t.pendingDate = day;
    return rc::Ok;
}

Integer ConfirmDate(Call& c)
{
    Transient& t = c.device.transient();
    double day = std::floor(c.in.Date().value);
    if (!t.datePending)
        return rc::BadOperation;
    // The pending date is cleared even on a mismatch, so a wrong confirmation needs a new SetDate.
    t.datePending = false;
    if (day != t.pendingDate)
        return rc::DateMismatch;
    std::int64_t now = DeviceNow(c.state);
    // Seconds into the current day, kept non-negative even when now is negative. The time of day
    // survives the date change.
    std::int64_t secondsOfDay = ((now % 86400) + 86400) % 86400;
    std::int64_t target = vontel::DateToUnixTime(vontel::Date{day}) + secondsOfDay;
    // Only the offset moves. DeviceNow adds it to system time.
    c.state.clockOffset += target - now;
    c.changed();
    return rc::Ok;
}

Integer SetTime(Call& c)
{
    double fraction = c.in.Time().value - std::floor(c.in.Time().value);
    // The fraction of a day becomes seconds, e.g. 0.5 gives 43200 (12:00:00). A value that rounds
    // up to 86400 wraps to 0. The date stays as it was.
    std::int64_t seconds = std::llround(fraction * 86400) % 86400;
    std::int64_t now = DeviceNow(c.state);
    std::int64_t dayStart = now - (((now % 86400) + 86400) % 86400);
    c.state.clockOffset += dayStart + seconds - now;
    c.changed();
    return rc::Ok;
}

} // namespace

void RegisterDateTimeHandlers(HandlerTable& table)
{
    table.add(vontel::MethodId::SetDate, SetDate);
    table.add(vontel::MethodId::ConfirmDate, ConfirmDate);
    table.add(vontel::MethodId::SetTime, SetTime);
}

} // namespace emu
