/*
 * Keeps the process-wide list of connected automation objects as raw pointers under one mutex.
 * Readers take the lock and copy each client's identity into TClientInfo rows, so no caller keeps
 * a client pointer beyond the lock. Add writes the identity fields under that same lock before
 * listing the client. Add and Remove raise the change event only when the list really changes, and
 * they raise it while still holding the lock.
 */
#include "Clients.h"

#include "Halvex.h"

#include <algorithm>

namespace halvex {

std::shared_ptr<TClients> TClients::Instance()
{
    return TSharedInstance<TClients>::Instance();
}

std::unique_lock<std::mutex> TClients::Lock()
{
    return std::unique_lock(FCS);
}

std::size_t TClients::Count() const
{
    std::lock_guard lock(FCS);
    return FList.size();
}

// The caller must hold FCS, since these fields are written by Add under it.
TClientInfo TClients::InfoLocked(const THalvex* client) const
{
    return {client->FID, client->FCompName, client->FAppPID, client->FAppName};
}

std::optional<TClientInfo> TClients::ItemByID(std::int32_t id) const
{
    std::lock_guard lock(FCS);
    for (const THalvex* client : FList)
        if (client->FID == id)
            return InfoLocked(client);
    return std::nullopt;
}

std::vector<TClientInfo> TClients::Snapshot() const
{
    std::lock_guard lock(FCS);
    std::vector<TClientInfo> rows;
    rows.reserve(FList.size());
    for (const THalvex* client : FList)
        rows.push_back(InfoLocked(client));
    return rows;
}

int TClients::IndexOf(const THalvex* client) const
{
    std::lock_guard lock(FCS);
    const auto it = std::find(FList.begin(), FList.end(), client);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

void TClients::Add(THalvex* client, std::uint32_t appPID, const std::string& appName, const std::string& compName)
{
    std::lock_guard lock(FCS);
    // The identity is overwritten even for a client already listed, so a repeated Connect updates
    // its row but raises no event.
    client->FAppPID = appPID;
    client->FAppName = appName;
    client->FCompName = compName;
    if (std::find(FList.begin(), FList.end(), client) != FList.end())
        return;
    FList.push_back(client);
    // The event is raised with FCS held, so a handler that locked FCS again would deadlock because
    // std::mutex is not recursive.
    FOnChange.Raise(client->FID, TChangeType::ctInsert);
}

void TClients::Remove(THalvex* client)
{
    std::lock_guard lock(FCS);
    const auto it = std::find(FList.begin(), FList.end(), client);
    if (it == FList.end())
        return;
    FList.erase(it);
    FOnChange.Raise(client->FID, TChangeType::ctRemove);
}

void TClients::SetOnChange(TListEvent handler)
{
    FOnChange.Set(std::move(handler));
}

// new is used because the constructor is private: TClientsLink is a friend, but std::make_shared
// could not reach the constructor.
TClientsLink::TClientsLink()
    : FClients(TSharedInstance<TClients>::Acquire([] { return std::shared_ptr<TClients>(new TClients); }))
{
}

} // namespace halvex
