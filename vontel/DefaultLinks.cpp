#include "Link.h"
#include "PortMap.h"
#include "Registry.h"
#include "ResultCodes.h"
#include "Vontel.h"

namespace vontel {

LinkProvider DefaultLinkProvider()
{
    return [](const ConnectionParams& params, Integer& error) -> std::shared_ptr<Link> {
        common::PortTarget target = common::PortMap().Target(params.comNumber);
        switch (target.kind) {
        case common::PortTarget::Kind::Virtual:
            return std::make_shared<DirectLink>(emu::OpenVirtualRegister(target.name));
        case common::PortTarget::Kind::Device:
            // The serial link to a device comes with the server's protocols.
            error = rc::NoLink;
            return nullptr;
        case common::PortTarget::Kind::Invalid:
            break;
        }
        error = rc::PortUnavailable;
        return nullptr;
    };
}

} // namespace vontel
