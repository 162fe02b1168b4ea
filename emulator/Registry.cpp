/*
 * Hands out one shared VirtualRegister per database file, so callers naming the same database
 * share it; weak pointers let a register close once its last user drops it.
 */
#include "Registry.h"

#include "StateDirectory.h"

#include <map>
#include <mutex>

namespace emu {

std::shared_ptr<VirtualRegister> OpenVirtualRegister(const std::string& name)
{
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<VirtualRegister>> open;
    std::string file = DatabaseFileName(name);
    std::lock_guard lock(mutex);
    // A missing or expired entry locks to null, and a new register takes its place.
    if (auto existing = open[file].lock())
        return existing;
    auto created = std::make_shared<VirtualRegister>(file);
    open[file] = created;
    return created;
}

DeviceState ReadRegisterState(const std::string& file)
{
    return VirtualRegister(file).Snapshot();
}

} // namespace emu
