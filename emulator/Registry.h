#pragma once
// The virtual registers of this process, one per database: every driver object whose port leads
// to the same virtual register talks to the same object.
#include "VirtualRegister.h"

#include <memory>
#include <string>

namespace emu {

// The register named name (a port-map name), with its database in StateDirectory().
std::shared_ptr<VirtualRegister> OpenVirtualRegister(const std::string& name);
// The state of the register whose database is file, as another process sees it now.
DeviceState ReadRegisterState(const std::string& file);

} // namespace emu
