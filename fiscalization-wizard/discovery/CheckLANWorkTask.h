#pragma once
// The check of the device's network link: reads the address the device has (waiting for DHCP) from
// its tables through the wizard's driver object, then connects to it over TCP with a driver object
// of its own. Runs as a background task; its outcome is the task's state.
#include "WorkThread.h"

#include <Vontel.h>

#include <QString>

#include <functional>
#include <memory>

namespace pellingo {

// Where to connect when the link is RNDIS (the address the user entered); otherwise the address
// comes from the device.
struct LanCheckTarget {
    bool IsRNDIS = false;
    QString IP;
    int TCPPort = 0;
};

class TCheckLANWorkTask : public TWorkThread {
    Q_OBJECT
public:
    // How long the device may take to obtain its address by DHCP, and how often it is asked.
    static constexpr int kDhcpWaitMs = 60000;
    static constexpr int kDhcpPollMs = 50;
    static constexpr int kDhcpObtained = 10;

    using SharedDriver = std::function<vontel::Vontel&()>;
    using DriverFactory = std::function<std::unique_ptr<vontel::Vontel>()>;

    // sharedDriver gives the wizard's driver object (its tables are read on the task's thread while
    // the pages keep off it); makeDriver the connection's own object.
    TCheckLANWorkTask(SharedDriver sharedDriver, DriverFactory makeDriver, Clock& clock = SystemClock(),
                      QObject* parent = nullptr);
    ~TCheckLANWorkTask() override;

    // The target of the next Execute.
    void SetTarget(const LanCheckTarget& target);
    // Marks the state as cancelled by the user, then waits for the thread.
    void Cancel() override;

protected:
    void DoExecute() override;

private:
    void ReadDeviceAddress(vontel::Vontel& drv, QString& address, int& port);

    SharedDriver FSharedDriver;
    DriverFactory FMakeDriver;
    Clock& FClock;
    LanCheckTarget FTarget;
};

} // namespace pellingo
