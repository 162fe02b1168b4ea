#include "ServerLink.h"

#include "DriverError.h"
#include "FileUtils.h"
#include "HalvexClient.h"
#include "HexData.h"
#include "ResultCodes.h"
#include "Wire.h"

#include <filesystem>
#include <unistd.h>

namespace vontel {

namespace {

// The server's codes for a failed exchange, as the driver reports them.
Integer DriverCode(std::int32_t serverCode)
{
    switch (serverCode) {
    case halvex::kErrPortUnavailable: return rc::PortUnavailable;
    case halvex::kErrPortBusy: return rc::PortBusy;
    default: return rc::NoLink;
    }
}

std::string ComputerNameOfThisHost()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return std::string(name).substr(0, 15);
}

bool IsPrintServerMethod(MethodId id)
{
    return id == MethodId::LockPort || id == MethodId::UnlockPort || id == MethodId::AdminUnlockPort ||
           id == MethodId::AdminUnlockPorts;
}

} // namespace

ServerSession::ServerSession(std::string computerName) : computerName_(std::move(computerName)) {}

ServerSession::~ServerSession() = default;

Integer ServerSession::Connect()
{
    std::lock_guard lock(mutex_);
    return ConnectLocked();
}

Integer ServerSession::ConnectLocked()
{
    if (client_ && client_->Connected())
        return rc::Ok;
    client_.reset();
    try {
        auto client = halvex::THalvexClient::Connect(computerName_);
        const std::string program = std::filesystem::path(common::GetModuleFileName()).filename().string();
        client->Connect(static_cast<std::int32_t>(::getpid()), program, ComputerNameOfThisHost());
        client_ = std::move(client);
        ++connection_;
        return rc::Ok;
    } catch (const std::exception&) {
        return rc::NoLink;
    }
}

Integer ServerSession::Run(const Call& call)
{
    std::lock_guard lock(mutex_);
    if (Integer code = ConnectLocked())
        return code;
    try {
        return call(*client_, connection_);
    } catch (const halvex::EConnectionError&) {
        client_.reset();
        return rc::NoLink;
    } catch (const std::exception&) {
        return rc::NoLink;
    }
}

ServerLink::ServerLink(std::shared_ptr<ServerSession> session, const Settings& settings)
    : session_(std::move(session)), settings_(settings), parts_(serial::MaxFrameData(settings.protocolType))
{
}

Integer ServerLink::Send(halvex::THalvexClient& client, std::string_view command, std::string& answer)
{
    answer.clear();
    std::int32_t code = 0;
    const std::string hex = client.SendData(settings_.commandTimeout, halvex::DataToHex(command), code);
    if (code < 0)
        return DriverCode(code);
    answer = halvex::HexToData(hex);
    return rc::Ok;
}

Integer ServerLink::PrintServerCall(halvex::THalvexClient& client, MethodId method, std::string& answer)
{
    Answer reply;
    reply.method = method;
    switch (method) {
    case MethodId::LockPort: reply.resultCode = client.LockPort(settings_.comNumber); break;
    case MethodId::UnlockPort: reply.resultCode = client.UnlockPort(); break;
    case MethodId::AdminUnlockPort: reply.resultCode = client.AdminUnlockPort(settings_.comNumber); break;
    default: reply.resultCode = client.AdminUnlockPorts(); break;
    }
    reply.fields.push_back({PropertyId::ResultCodeDescription, FromUtf8(client.ResultDescription())});
    answer.clear();
    EncodeAnswer(reply, answer);
    return rc::Ok;
}

Integer ServerLink::Exchange(std::string_view request, std::string& answer)
{
    answer.clear();
    Request decoded;
    const bool printServer = DecodeRequest(request, decoded) && IsPrintServerMethod(decoded.method);
    return session_->Run([&](halvex::THalvexClient& client, unsigned connection) -> Integer {
        // A port this client makes on the server takes its protocol from the client.
        if (opened_ != connection) {
            client.SetProtocolType(settings_.protocolType);
            if (!printServer) {
                const std::int32_t code = client.OpenPort(settings_.comNumber, settings_.baudRate, settings_.timeout);
                if (code != 0)
                    return DriverCode(code);
                opened_ = connection;
            }
        }
        if (printServer)
            return PrintServerCall(client, decoded.method, answer);
        return parts_.Run(request, answer, [&](std::string_view command, std::string& reply) {
            return Send(client, command, reply);
        });
    });
}

std::shared_ptr<Link> MakeServerLink(const ConnectionParams& params)
{
    auto session = params.server ? params.server : std::make_shared<ServerSession>(ToUtf8(params.computerName));
    ServerLink::Settings settings;
    settings.comNumber = params.comNumber;
    settings.baudRate = params.baudRate;
    settings.timeout = params.timeout;
    settings.protocolType = params.protocolType;
    return std::make_shared<ServerLink>(std::move(session), settings);
}

std::shared_ptr<ServerSession> ConnectServer(const Text& computerName, Integer& error)
{
    auto session = std::make_shared<ServerSession>(ToUtf8(computerName));
    error = session->Connect();
    return error == rc::Ok ? session : nullptr;
}

} // namespace vontel
