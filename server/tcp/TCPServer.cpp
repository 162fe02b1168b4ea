/*
 * Drives a TSocketDispatcher from the settings kept in TTCPServer. Update compares the requested
 * port, address and enabled flag with what the running listener was started with, asks through
 * CanStop before a changed listener is torn down, and Start replaces it. Stop closes the
 * connections and waits for the process's automation objects to go before it drops the listener.
 * TLocalServer opens its local socket in its constructor, with no idle time-out.
 */
#include "TCPServer.h"

#include "ComRegistration.h"
#include "EError.h"
#include "Halvex.h"
#include "LangUtils.h"

namespace halvex {

namespace {

// The whole time Stop waits for automation objects after closing connections; it is spent in
// slices of at most 10 ms so that FProcessEvents runs between them.
constexpr auto kStopWait = std::chrono::milliseconds(1000);

} // namespace

TTCPServer::TTCPServer() = default;

TTCPServer::~TTCPServer()
{
    // Stop raises when objects outlive kStopWait; the error is swallowed here, and the reset below
    // drops the listener anyway.
    try {
        Stop();
    } catch (const std::exception&) {
        // Objects still alive: the listener goes anyway.
    }
    FServer.reset();
}

void TTCPServer::SetAllowList(const TAllowList& value)
{
    // Kept so that a later Start hands it to ListenTcp.
    FAllowList = value;
    if (FServer)
        FServer->SetAllowList(value);
}

void TTCPServer::SetIdleTimeout(std::chrono::milliseconds timeout, std::chrono::milliseconds checkInterval)
{
    // Only stored; a running dispatcher keeps the options it was started with, so these count from
    // the next Start.
    FOptions.IdleTimeout = timeout;
    FOptions.IdleCheckInterval = checkInterval;
}

bool TTCPServer::Update()
{
    const bool changed = !FServer || FPort != FActivePort || FListenAddress != FActiveAddress || FEnabled != Active();
    if (changed && !CanStop())
        return false;
    // Start stops any running listener first, so an enabled server is restarted on every Update,
    // changed or not.
    if (FEnabled)
        Start();
    return true;
}

bool TTCPServer::CanStop()
{
    if (!FServer)
        return true;
    // Asks only when clients are connected; with no FConfirm set, they are disconnected without
    // asking.
    if (FServer->ActiveConnections() > 0) {
        const std::string question =
            common::GetRes("К серверу подключены клиенты и они будут отключены.\r\nВы уверены ?");
        if (FConfirm && !FConfirm(question))
            return false;
    }
    Stop();
    return true;
}

void TTCPServer::Start()
{
    // If ListenTcp raises, Stop has already dropped the old listener: FServer stays null and the
    // active fields keep their old values.
    Stop();
    FServer = TSocketDispatcher::ListenTcp(FListenAddress, FPort, FAllowList, FFactory, FOptions);
    FActivePort = FPort;
    FActiveAddress = FListenAddress;
}

void TTCPServer::Stop()
{
    if (!FServer)
        return;
    if (FServer->ActiveConnections() > 0) {
        FServer->CloseConnections();
        const auto deadline = std::chrono::steady_clock::now() + kStopWait;
        for (;;) {
            if (FProcessEvents)
                FProcessEvents();
            // Never past the deadline: 995 ms in, the slice ends at the deadline, not 10 ms later.
            const auto slice = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
            if (ComObjects::WaitUntilNone(slice))
                break;
            // FServer is not reset on this path, so the listener stays.
            if (std::chrono::steady_clock::now() >= deadline)
                throw common::EError(common::GetRes("Истек таймаут. Не удается закрыть COM вызов"));
        }
    }
    FServer.reset();
}

namespace {

// Turns the EConnectionError of LocalServerSocketPath into common::EError, with a note on the
// folder's rights before the original text.
std::string CheckedLocalPath()
{
    try {
        return LocalServerSocketPath();
    } catch (const EConnectionError& e) {
        throw common::EError(common::GetRes("Папка локального сокета должна принадлежать пользователю и быть закрыта "
                                            "для других (права 0700)") +
                             ": " + e.what());
    }
}

} // namespace

TLocalServer::TLocalServer() : TLocalServer(CheckedLocalPath()) {}

TLocalServer::TLocalServer(std::chrono::milliseconds firstBlockTimeout)
    : TLocalServer(CheckedLocalPath(), firstBlockTimeout)
{
}

TLocalServer::TLocalServer(const std::string& path, std::chrono::milliseconds firstBlockTimeout) : FPath(path)
{
    TDispatcherOptions options;
    // The local listener never drops idle connections; only the first-block limit applies.
    options.IdleTimeout = std::chrono::milliseconds(0);
    options.FirstBlockTimeout = firstBlockTimeout;
    FServer = TSocketDispatcher::ListenLocal(path, FFactory, options);
}

} // namespace halvex
