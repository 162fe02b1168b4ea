#include "Link.h"
#include "PortMap.h"
#include "ResultCodes.h"
#include "SerialLink.h"
#include "ServerLink.h"
#include "TcpPort.h"

#include "ConnectionParams.h"

#include <algorithm>

#include <mutex>

namespace vontel {

namespace {

// Made on first use: the opener is installed during static initialisation of another unit.
struct OpenerSlot {
    std::mutex mutex;
    VirtualRegisterOpener opener;
};

OpenerSlot& Opener()
{
    static OpenerSlot slot;
    return slot;
}

std::shared_ptr<Register> OpenVirtual(const std::string& name)
{
    OpenerSlot& slot = Opener();
    std::lock_guard lock(slot.mutex);
    return slot.opener ? slot.opener(name) : nullptr;
}

// The serial line's settings from the driver's connection properties.
SerialLink::Settings LineSettings(const ConnectionParams& params)
{
    SerialLink::Settings settings;
    settings.comNumber = params.comNumber;
    settings.baudRate = params.baudRate;
    settings.timeout = params.timeout;
    settings.protocolType = params.protocolType;
    settings.maxCommandSendCount = params.maxCommandSendCount;
    settings.maxAnswerReadCount = params.maxAnswerReadCount;
    return settings;
}

} // namespace

void SetVirtualRegisterOpener(VirtualRegisterOpener opener)
{
    OpenerSlot& slot = Opener();
    std::lock_guard lock(slot.mutex);
    slot.opener = std::move(opener);
}

LinkProvider DefaultLinkProvider()
{
    return [](const ConnectionParams& params, Integer& error) -> std::shared_ptr<Link> {
        // Through the server, the server's port map decides where the port leads.
        if (params.server || params.connectionType == kServerConnectionType)
            return MakeServerLink(params);
        if (params.connectionType == kTcpConnectionType) {
            // A network register speaks the serial protocols over its TCP connection.
            SerialLink::Settings settings = LineSettings(params);
            // UseIPAddress chooses the address over the computer's name.
            const Text& host = params.useIPAddress ? params.ipAddress : params.computerName;
            return std::make_shared<SerialLink>(
                settings, [host = ToUtf8(host), port = params.tcpPort,
                           connectTimeout = params.tcpConnectionTimeout](halvex::TConnectionParams& line) {
                    return std::make_shared<TcpPort>(host, port, connectTimeout,
                                                     static_cast<std::uint32_t>(std::max(line.Timeout, 1)));
                });
        }
        common::PortTarget target = common::PortMap().Target(params.comNumber);
        switch (target.kind) {
        case common::PortTarget::Kind::Virtual:
            if (auto reg = OpenVirtual(target.name)) return std::make_shared<DirectLink>(std::move(reg));
            break;
        case common::PortTarget::Kind::Device: {
            // The path is looked up again at every open, so a device that came back under another
            // path (an emulator started anew) is found.
            return std::make_shared<SerialLink>(LineSettings(params));
        }
        case common::PortTarget::Kind::Invalid:
            break;
        }
        error = rc::PortUnavailable;
        return nullptr;
    };
}

} // namespace vontel
