#pragma once
// The process-wide list of connected clients (automation objects that called Connect), held
// through counted links like the port list. The window reads it under its lock or as a
// snapshot; changes reach the window as queued events (ids and change types).
#include "ChangeType.h"
#include "ListSupport.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace halvex {

class THalvex;

// One row of the window's client list.
struct TClientInfo {
    std::int32_t ID = 0;
    std::string CompName;
    std::uint32_t AppPID = 0;
    std::string AppName;
};

class TClients {
public:
    // The list while any link holds it, else null.
    static std::shared_ptr<TClients> Instance();

    std::unique_lock<std::mutex> Lock();
    std::size_t Count() const;
    std::optional<TClientInfo> ItemByID(std::int32_t id) const;
    // Every client's row, in list order.
    std::vector<TClientInfo> Snapshot() const;
    // Position of the client in the list, -1 when absent.
    int IndexOf(const THalvex* client) const;

    // Adds the client (ctInsert) unless it is there; the identity is set under the list lock.
    void Add(THalvex* client, std::uint32_t appPID, const std::string& appName, const std::string& compName);
    // Removes it (ctRemove) when it is there.
    void Remove(THalvex* client);

    void SetOnChange(TListEvent handler);

private:
    friend class TClientsLink;
    TClients() = default;
    TClientInfo InfoLocked(const THalvex* client) const;

    mutable std::mutex FCS;
    std::vector<THalvex*> FList;
    TChangeEvent FOnChange;
};

// A counted hold on the client list.
class TClientsLink {
public:
    TClientsLink();
    TClients& Clients() const { return *FClients; }

private:
    std::shared_ptr<TClients> FClients;
};

} // namespace halvex
