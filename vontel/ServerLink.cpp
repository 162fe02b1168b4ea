/*
 * Reaches a register through the print server. ServerSession owns one client connection that links
 * can share: it reconnects on demand and numbers each connection. ServerLink runs every exchange
 * inside the session's lock. For each connection it sets the protocol and opens the port once,
 * takes the server's port lock for the call unless the user holds it, sends frames as hex through
 * PartedExchange, and then releases its own lock. The four port-lock methods are answered by the
 * server itself and encoded as a register's answer.
 */
#include "ServerLink.h"

#include "DriverError.h"
#include "FileUtils.h"
#include "HalvexClient.h"
#include "HexData.h"
#include "ResultCodes.h"
#include "Wire.h"

#include <chrono>
#include <filesystem>
#include <thread>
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
    // One byte is held back so the buffer stays terminated even when the host name fills it.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    // At most 15 characters of the host name are passed on.
    return std::string(name).substr(0, 15);
}

// The server's code for a port that another client holds.
constexpr std::int32_t kPortLockedCode = -18;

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
    // A live client is reused; a dead one is dropped before a new attempt is made.
    if (client_ && client_->Connected())
        return rc::Ok;
    client_.reset();
    try {
        auto client = halvex::THalvexClient::Connect(computerName_);
        const std::string program = std::filesystem::path(common::GetModuleFileName()).filename().string();
        client->Connect(static_cast<std::int32_t>(::getpid()), program, ComputerNameOfThisHost());
        client_ = std::move(client);
        // Each new connection gets the next number, which tells links that their opened port and
        // protocol setting are gone. It also starts with no user lock.
        connection_ = {connection_.number + 1, false};
        return rc::Ok;
    } catch (const std::exception&) {
        return rc::NoLink;
    }
}

Integer ServerSession::Run(const Call& call)
{
    std::lock_guard lock(mutex_);
    // Each call reconnects first when needed, under the same lock as the call itself.
    if (Integer code = ConnectLocked())
        return code;
    try {
        return call(*client_, connection_);
    } catch (const halvex::EConnectionError&) {
        // Only a connection error drops the client, so that the next call reconnects; other
        // failures keep it.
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
    // A frame travels as hex. A negative server code means a failed exchange; otherwise the hex
    // answer is decoded back to bytes.
    const std::string hex = client.SendData(settings_.commandTimeout, halvex::DataToHex(command), code);
    if (code < 0)
        return DriverCode(code);
    answer = halvex::HexToData(hex);
    return rc::Ok;
}

// The server's answer to a call it made itself: its code and text, as a register answers.
void ServerAnswer(MethodId method, std::int32_t code, const std::string& description, std::string& answer)
{
    // The server's code and description are packed into an answer, so the driver decodes them like
    // a register's.
    Answer reply;
    reply.method = method;
    reply.resultCode = code;
    reply.fields.push_back({PropertyId::ResultCodeDescription, FromUtf8(description)});
    answer.clear();
    EncodeAnswer(reply, answer);
}

Integer ServerLink::PrintServerCall(halvex::THalvexClient& client, ServerSession::Connection& connection,
                                    MethodId method, std::string& answer)
{
    std::int32_t code = 0;
    switch (method) {
    case MethodId::LockPort:
        code = client.LockPort(settings_.comNumber);
        // The user holds the lock only when the server granted it. The unlock methods clear it
        // whatever their code, so Exchange takes its own lock again afterwards.
        connection.userLock = code == 0;
        break;
    case MethodId::UnlockPort:
        code = client.UnlockPort();
        connection.userLock = false;
        break;
    case MethodId::AdminUnlockPort:
        code = client.AdminUnlockPort(settings_.comNumber);
        connection.userLock = false;
        break;
    default:
        code = client.AdminUnlockPorts();
        connection.userLock = false;
        break;
    }
    // The exchange itself succeeded; the server's code travels inside the answer.
    ServerAnswer(method, code, client.ResultDescription(), answer);
    return rc::Ok;
}

std::int32_t ServerLink::LockForCall(halvex::THalvexClient& client)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.commandTimeout);
    // Retries only while another client holds the port, pausing 1, 2, 4, 8, 16, then 20 ms each
    // time, until commandTimeout has passed. Any other code, 0 included, returns at once.
    for (auto pause = std::chrono::milliseconds(1);; pause = std::min(pause * 2, std::chrono::milliseconds(20))) {
        const std::int32_t code = client.LockPort(settings_.comNumber);
        if (code != kPortLockedCode || std::chrono::steady_clock::now() >= deadline)
            return code;
        std::this_thread::sleep_for(pause);
    }
}

Integer ServerLink::Exchange(std::string_view request, std::string& answer)
{
    answer.clear();
    Request decoded;
    // An undecodable request is still sent; only a decoded one can be a port-lock method.
    const bool known = DecodeRequest(request, decoded);
    return session_->Run([&](halvex::THalvexClient& client, ServerSession::Connection& connection) -> Integer {
        // A port this client makes on the server takes its protocol from the client.
        if (opened_ != connection.number)
            client.SetProtocolType(settings_.protocolType);
        if (known && IsPrintServerMethod(decoded.method))
            return PrintServerCall(client, connection, decoded.method, answer);
        // When the user already holds the lock from LockPort, the call neither takes nor releases
        // it.
        const bool ownLock = !connection.userLock;
        if (ownLock) {
            if (const std::int32_t code = LockForCall(client); code != 0) {
                // A port still held by another client after the wait becomes the register's
                // answer, carrying the server's code (-18) and text, rather than a link error.
                if (code != kPortLockedCode)
                    return DriverCode(code);
                ServerAnswer(decoded.method, code, client.ResultDescription(), answer);
                return rc::Ok;
            }
        }
        Integer code = rc::Ok;
        // The port is opened once per server connection; opened_ keeps the number of the
        // connection it was opened on.
        if (opened_ != connection.number) {
            const std::int32_t opened = client.OpenPort(settings_.comNumber, settings_.baudRate, settings_.timeout);
            if (opened == 0)
                opened_ = connection.number;
            else
                code = DriverCode(opened);
        }
        if (code == rc::Ok)
            code = parts_.Run(request, answer, [&](std::string_view command, std::string& reply) {
                return Send(client, command, reply);
            });
        // The link's own lock is released even when the open or the exchange failed.
        if (ownLock)
            client.UnlockPort();
        return code;
    });
}

std::shared_ptr<Link> MakeServerLink(const ConnectionParams& params)
{
    // A link given a session shares that session's connection; otherwise it gets its own, to
    // params.computerName.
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
    // Connects at once so that a failure is reported now; the session is handed out only when the
    // connection succeeded.
    error = session->Connect();
    return error == rc::Ok ? session : nullptr;
}

} // namespace vontel
