#pragma once
// The virtual registers of this process, one per state file: every driver object whose port leads
// to the same virtual register talks to the same object.
#include "VirtualRegister.h"

#include <memory>
#include <string>

namespace emu {

// The register named name (a port-map name), with its state file in StateDirectory().
std::shared_ptr<VirtualRegister> OpenVirtualRegister(const std::string& name);

} // namespace emu
