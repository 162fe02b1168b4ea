/*
 * Retries a driver call while the device answers busy, pausing between tries through a
 * process-wide configuration of clock and wait.
 */
#include "BusyRetry.h"

#include "DriverAccess.h"
#include "Errors.h"

#include <LangUtils.h>

namespace pellingo {

BusyRetrySettings& BusyRetryConfig()
{
    static BusyRetrySettings settings;
    return settings;
}

void BusyPause(int ms)
{
    BusyRetrySettings& s = BusyRetryConfig();
    if (s.wait)
        s.wait(ms);
    else
        s.clock->Sleep(ms);
}

void CallWithBusyRetry(vontel::Vontel& drv, vontel::MethodId method)
{
    const BusyRetrySettings& s = BusyRetryConfig();
    int code = drv.invoke(method);
    // The limit starts after the first answer. With the defaults, 50 and 30000, a device that
    // stays busy gets at most about 600 retries before the throw.
    const std::int64_t start = s.clock->TickCount();
    while (IsBusyCode(code)) {
        if (s.clock->TickCount() - start >= s.limitMs) {
            throw EDriverError(code, ResultText(drv, code) + "\r\n" +
                                         common::GetRes("Устройство занято дольше допустимого, операция прервана"));
        }
        BusyPause(s.pauseMs);
        code = drv.invoke(method);
    }
    CheckResult(drv, code);
}

} // namespace pellingo
