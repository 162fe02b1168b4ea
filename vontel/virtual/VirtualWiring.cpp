// Linked whole into every program (vontel_default): the port map's virtual ports, COM1 by default,
// lead to the in-process virtual register.
#include "Link.h"
#include "Registry.h"

namespace {

const bool gWired = [] {
    vontel::SetVirtualRegisterOpener([](const std::string& name) -> std::shared_ptr<vontel::Register> {
        return emu::OpenVirtualRegister(name);
    });
    return true;
}();

} // namespace
