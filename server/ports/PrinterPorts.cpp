/*
 * Keeps the process-wide list of shared ports with a link count per port, plus the factory that
 * new ports get their device from. A port link finds or creates its port under the list lock and
 * counts itself in. When the last link of a port goes, ctRemove is raised before the entry is
 * erased, and the port is shut down after the lock is released. The list itself lives through
 * TSharedInstance while any list link holds it.
 */
#include "PrinterPorts.h"

#include <algorithm>

namespace halvex {

namespace {

std::mutex gFactoryCS;
TPortDeviceFactory gDeviceFactory;

// Returns a copy, so a concurrent SetDeviceFactory cannot change the factory while a port is being
// made; an empty factory falls back to MakeComPortDevice.
TPortDeviceFactory DeviceFactory()
{
    std::lock_guard lock(gFactoryCS);
    return gDeviceFactory ? gDeviceFactory : TPortDeviceFactory(MakeComPortDevice);
}

} // namespace

// Null when no link holds the list.
std::shared_ptr<TPrinterPorts> TPrinterPorts::Instance()
{
    return TSharedInstance<TPrinterPorts>::Instance();
}

void TPrinterPorts::SetDeviceFactory(TPortDeviceFactory factory)
{
    std::lock_guard lock(gFactoryCS);
    gDeviceFactory = std::move(factory);
}

TPrinterPorts::~TPrinterPorts() = default;

std::unique_lock<std::mutex> TPrinterPorts::Lock()
{
    return std::unique_lock(FCS);
}

std::size_t TPrinterPorts::Count() const
{
    std::lock_guard lock(FCS);
    return FList.size();
}

std::shared_ptr<TPrinterPort> TPrinterPorts::ItemByID(std::int32_t id) const
{
    std::lock_guard lock(FCS);
    for (const Item& item : FList)
        if (item.port->ID() == id)
            return item.port;
    return nullptr;
}

std::shared_ptr<TPrinterPort> TPrinterPorts::ItemByPortNumber(std::int32_t portNumber) const
{
    std::lock_guard lock(FCS);
    return FindLocked(portNumber);
}

std::shared_ptr<TPrinterPort> TPrinterPorts::FindLocked(std::int32_t portNumber) const
{
    for (const Item& item : FList)
        if (item.port->PortNumber() == portNumber)
            return item.port;
    return nullptr;
}

std::vector<std::shared_ptr<TPrinterPort>> TPrinterPorts::Items() const
{
    std::lock_guard lock(FCS);
    std::vector<std::shared_ptr<TPrinterPort>> items;
    items.reserve(FList.size());
    for (const Item& item : FList)
        items.push_back(item.port);
    return items;
}

std::vector<TPortInfo> TPrinterPorts::Snapshot() const
{
    std::lock_guard lock(FCS);
    std::vector<TPortInfo> rows;
    rows.reserve(FList.size());
    for (const Item& item : FList) {
        // Takes each port's state lock inside the list lock, as the lock order allows.
        const TPortState state = item.port->State();
        rows.push_back({item.port->ID(), item.port->PortNumber(), state.Locked, state.Locker});
    }
    return rows;
}

void TPrinterPorts::UpdateTimers()
{
    std::lock_guard lock(FCS);
    for (const Item& item : FList)
        item.port->UpdateTimer();
}

void TPrinterPorts::SetOnChange(TListEvent handler)
{
    FOnChange.Set(std::move(handler));
}

void TPrinterPorts::RaiseChange(std::int32_t id, TChangeType type) const
{
    FOnChange.Raise(id, type);
}

// Uses new because the constructor is private; only the first link while none is held creates the
// list.
TPrinterPortsLink::TPrinterPortsLink()
    : FPorts(TSharedInstance<TPrinterPorts>::Acquire([] { return std::shared_ptr<TPrinterPorts>(new TPrinterPorts); }))
{
}

TPrinterPortLink::TPrinterPortLink(std::int32_t portNumber, std::int32_t protocolType)
{
    TPrinterPorts& ports = FPortsLink.Ports();
    // Fetched before the list lock, so gFactoryCS is never taken inside it.
    const TPortDeviceFactory factory = DeviceFactory();
    std::lock_guard lock(ports.FCS);
    FPort = ports.FindLocked(portNumber);
    // Created only when no port has this number, under the list lock, so each port number appears
    // at most once in the list.
    if (!FPort) {
        FPort = TPrinterPort::Create(FPortsLink.Shared(), portNumber, protocolType, factory);
        ports.FList.push_back({FPort, 0});
        ports.RaiseChange(FPort->ID(), TChangeType::ctInsert);
    }
    // Counts this link in for a found port and a new port alike; e.g. a second client on COM 3
    // brings links to 2.
    for (auto& item : ports.FList)
        if (item.port == FPort)
            ++item.links;
}

TPrinterPortLink::~TPrinterPortLink()
{
    TPrinterPorts& ports = FPortsLink.Ports();
    bool last = false;
    {
        std::lock_guard lock(ports.FCS);
        auto it = std::find_if(ports.FList.begin(), ports.FList.end(), [this](const auto& item) { return item.port == FPort; });
        // The last link removes the entry; the port object lives on while others, such as a
        // running timer event, still hold it.
        if (it != ports.FList.end() && --it->links == 0) {
            ports.RaiseChange(FPort->ID(), TChangeType::ctRemove);
            ports.FList.erase(it);
            last = true;
        }
    }
    // Outside the list lock: closing takes the exchange lock.
    if (last)
        FPort->Shutdown();
}

} // namespace halvex
