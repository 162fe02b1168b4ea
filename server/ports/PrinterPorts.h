#pragma once
// The process-wide list of shared ports, and the counted links that keep it and its ports alive.
// A port is shared: the list, the links and a running lock-timer event each hold it, so a lookup
// on one thread never sees a port freed by another. A port leaves the list with its last link,
// before its serial port is closed.
#include "ChangeType.h"
#include "ListSupport.h"
#include "PrinterPort.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace halvex {

// One row of the window's port list.
struct TPortInfo {
    std::int32_t ID = 0;
    std::int32_t PortNumber = 0;
    bool Locked = false;
    TLockerRec Locker; // meaningful while locked
};

class TPrinterPorts : public std::enable_shared_from_this<TPrinterPorts> {
public:
    // The list while any link holds it, else null.
    static std::shared_ptr<TPrinterPorts> Instance();
    // How new ports reach their device (process-wide; tests put fakes here). Empty restores the
    // serial ports of the port map.
    static void SetDeviceFactory(TPortDeviceFactory factory);

    ~TPrinterPorts();

    // The list lock, for a caller that reads several items as one picture.
    std::unique_lock<std::mutex> Lock();
    std::size_t Count() const;
    std::shared_ptr<TPrinterPort> ItemByID(std::int32_t id) const;
    std::shared_ptr<TPrinterPort> ItemByPortNumber(std::int32_t portNumber) const;
    // Every port, in list order.
    std::vector<std::shared_ptr<TPrinterPort>> Items() const;
    // Every port's row, in list order, as one picture.
    std::vector<TPortInfo> Snapshot() const;
    // UpdateTimer of every port (after the settings changed).
    void UpdateTimers();

    // ctInsert when a port enters, ctRemove just before one leaves, ctChange when one is locked or
    // unlocked. Raised on the thread that made the change, possibly under the list lock: the
    // handler only queues.
    void SetOnChange(TListEvent handler);
    void RaiseChange(std::int32_t id, TChangeType type) const;

private:
    friend class TPrinterPortsLink;
    friend class TPrinterPortLink;
    TPrinterPorts() = default;
    std::shared_ptr<TPrinterPort> FindLocked(std::int32_t portNumber) const;

    mutable std::mutex FCS;
    struct Item {
        std::shared_ptr<TPrinterPort> port;
        int links = 0;
    };
    std::vector<Item> FList;
    TChangeEvent FOnChange;
};

// A counted hold on the list: the first creates it, the last frees it.
class TPrinterPortsLink {
public:
    TPrinterPortsLink();
    TPrinterPorts& Ports() const { return *FPorts; }
    const std::shared_ptr<TPrinterPorts>& Shared() const { return FPorts; }

private:
    std::shared_ptr<TPrinterPorts> FPorts;
};

// One client's hold on one port: takes the port of that COM number or adds one with the given
// protocol type (so the first client's type holds for all later ones). The last link of a port
// takes it out of the list and closes its serial port.
class TPrinterPortLink {
public:
    TPrinterPortLink(std::int32_t portNumber, std::int32_t protocolType);
    ~TPrinterPortLink();
    TPrinterPortLink(const TPrinterPortLink&) = delete;
    TPrinterPortLink& operator=(const TPrinterPortLink&) = delete;

    TPrinterPort& Port() const { return *FPort; }
    const std::shared_ptr<TPrinterPort>& Shared() const { return FPort; }

private:
    TPrinterPortsLink FPortsLink;
    std::shared_ptr<TPrinterPort> FPort;
};

} // namespace halvex
