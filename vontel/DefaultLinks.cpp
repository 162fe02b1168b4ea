#include "Link.h"
#include "PortMap.h"
#include "Registry.h"
#include "ResultCodes.h"
#include "SerialLink.h"
#include "ServerLink.h"
#include "Vontel.h"

namespace vontel {

LinkProvider DefaultLinkProvider()
{
    return [](const ConnectionParams& params, Integer& error) -> std::shared_ptr<Link> {
        // Through the server, the server's port map decides where the port leads.
        if (params.server || params.connectionType == kServerConnectionType)
            return MakeServerLink(params);
        common::PortTarget target = common::PortMap().Target(params.comNumber);
        switch (target.kind) {
        case common::PortTarget::Kind::Virtual:
            return std::make_shared<DirectLink>(emu::OpenVirtualRegister(target.name));
        case common::PortTarget::Kind::Device: {
            // The path is looked up again at every open, so a device that came back under another
            // path (an emulator started anew) is found.
            SerialLink::Settings settings;
            settings.comNumber = params.comNumber;
            settings.baudRate = params.baudRate;
            settings.timeout = params.timeout;
            settings.protocolType = params.protocolType;
            return std::make_shared<SerialLink>(settings);
        }
        case common::PortTarget::Kind::Invalid:
            break;
        }
        error = rc::PortUnavailable;
        return nullptr;
    };
}

} // namespace vontel
