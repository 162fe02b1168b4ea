/*
 * Accepts client connections on a TCP or Unix-domain listening socket and serves each on a thread
 * of its own. One accept thread waits on the listener and a wake pipe; it reaps finished
 * connections, refuses clients that fail the allow list, the per-address or total limit or, on a
 * local socket, the same-user check, and otherwise starts a serving thread. Each serving thread
 * reads whole blocks, interprets them and writes the results back until the client closes, errs or
 * times out. The connection list is shared under FCS; the destructor wakes the accept thread, then
 * shuts down and joins every connection.
 */
#include "SocketDispatcher.h"

#include "BlockInterpreter.h"
#include "EError.h"
#include "LangUtils.h"
#include "Messages.h"
#include "StringUtils.h"
#include "WireFormat.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace halvex {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void ListenFailed(const std::string& where, int error)
{
    throw common::EError(common::GetRes("Не удается открыть") + " " + where + ": " + std::strerror(error));
}

// Non-blocking, so writing a wake byte never blocks even when the pipe is full; close-on-exec
// keeps it out of child processes.
std::pair<TSocket, TSocket> WakePipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        ListenFailed("pipe", errno);
    return {TSocket(fds[0]), TSocket(fds[1])};
}

} // namespace

struct TSocketDispatcher::Connection {
    TSocket socket;
    std::string peer;
    std::mutex cs;          // guards closing the socket against CloseConnections
    bool closed = false;
    std::atomic<bool> finished{false};
    std::thread thread;

    // Shutdown wakes a thread blocked on the socket without freeing the descriptor under it;
    // closed makes it skip a socket the serving thread has already closed, whose number may have
    // been reused.
    void Shutdown()
    {
        std::lock_guard lock(cs);
        if (!closed)
            ::shutdown(socket.Fd(), SHUT_RDWR);
    }
    void Close()
    {
        std::lock_guard lock(cs);
        closed = true;
        socket.Close();
    }
};

std::unique_ptr<TSocketDispatcher> TSocketDispatcher::ListenTcp(const std::string& address, int port,
                                                                TAllowList allowList, IObjectFactory& factory,
                                                                const TDispatcherOptions& options)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Numeric host and service only, so no name lookup runs; an empty address with AI_PASSIVE
    // binds to the wildcard address, and only the first result is used.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const std::string where = common::QuotedInput(address) + ":" + service;
    if (::getaddrinfo(address.empty() ? nullptr : address.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        throw common::EError(common::GetRes("Неверный адрес сервера") + ": " + common::QuotedInput(address));
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> guard(found, ::freeaddrinfo);
    TSocket listener(::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener.Valid())
        ListenFailed(where, errno);
    const int one = 1;
    ::setsockopt(listener.Fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(listener.Fd(), found->ai_addr, found->ai_addrlen) != 0 || ::listen(listener.Fd(), 64) != 0)
        ListenFailed(where, errno);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(listener.Fd(), reinterpret_cast<sockaddr*>(&bound), &length);
    // The port is read back from the bound socket, so port 0 gives the port the system chose.
    const int boundPort = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                            : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return std::unique_ptr<TSocketDispatcher>(
        new TSocketDispatcher(std::move(listener), false, boundPort, std::move(allowList), factory, options));
}

std::unique_ptr<TSocketDispatcher> TSocketDispatcher::ListenLocal(const std::string& path, IObjectFactory& factory,
                                                                  const TDispatcherOptions& options)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        throw common::EError(common::GetRes("Слишком длинный путь сокета") + ": " + path);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            throw common::EError(common::GetRes("Не удается открыть") + " " + path + ": " +
                                 common::GetRes("файл не является сокетом"));
        // A socket nobody answers on is left over from a server that ended without cleaning up.
        try {
            ConnectUnix(path);
            // A successful connect means a server is still listening; this EError is not an
            // EConnectionError, so it passes the catch below.
            throw common::EError(common::GetRes("Сервер уже запущен") + ": " + path);
        } catch (const EConnectionError& e) {
            // Only ECONNREFUSED marks a stale socket that may be unlinked; any other connect error
            // stops the listen.
            if (e.Error() != ECONNREFUSED)
                ListenFailed(path, e.Error());
        }
        ::unlink(path.c_str());
    }
    TSocket listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener.Valid())
        ListenFailed(path, errno);
    // Created with no rights for others at all, then set to exactly 0600.
    const mode_t old = ::umask(0177);
    const int bound = ::bind(listener.Fd(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (bound != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(listener.Fd(), 64) != 0)
        ListenFailed(path, errno);
    auto dispatcher = std::unique_ptr<TSocketDispatcher>(
        new TSocketDispatcher(std::move(listener), true, 0, std::nullopt, factory, options));
    // FPath is set only for a local listener, and the destructor unlinks it.
    dispatcher->FPath = path;
    return dispatcher;
}

TSocketDispatcher::TSocketDispatcher(TSocket listener, bool local, int port, std::optional<TAllowList> allowList,
                                     IObjectFactory& factory, const TDispatcherOptions& options)
    : FListener(std::move(listener)), FLocal(local), FPort(port), FFactory(factory), FOptions(options),
      FAllowList(std::move(allowList))
{
    std::tie(FWakeRead, FWakeWrite) = WakePipe();
    FAcceptThread = std::thread([this] { AcceptLoop(); });
}

TSocketDispatcher::~TSocketDispatcher()
{
    // The wake byte ends the accept loop and the join makes sure no connection is added
    // afterwards; only then are the sockets shut down, and the connections are taken out of the
    // list under the lock and joined after it.
    const char stop = 0;
    (void)!::write(FWakeWrite.Fd(), &stop, 1);
    FAcceptThread.join();
    FListener.Close();
    if (!FPath.empty())
        ::unlink(FPath.c_str());
    CloseConnections();
    std::list<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard lock(FCS);
        connections.swap(FConnections);
    }
    for (auto& c : connections)
        c->thread.join();
}

std::size_t TSocketDispatcher::ActiveConnections() const
{
    std::lock_guard lock(FCS);
    std::size_t n = 0;
    // Finished connections stay in the list until reaped, so they are counted out here.
    for (const auto& c : FConnections)
        n += c->finished ? 0 : 1;
    return n;
}

void TSocketDispatcher::CloseConnections()
{
    std::lock_guard lock(FCS);
    for (auto& c : FConnections)
        c->Shutdown();
}

void TSocketDispatcher::SetAllowList(TAllowList allowList)
{
    std::lock_guard lock(FCS);
    FAllowList = std::move(allowList);
}

void TSocketDispatcher::ReapFinished()
{
    std::list<std::unique_ptr<Connection>> done;
    {
        std::lock_guard lock(FCS);
        // The iterator is advanced before splice moves its node, so the loop goes on; finished is
        // a serving thread's last step, so the joins below return promptly.
        for (auto it = FConnections.begin(); it != FConnections.end();) {
            if ((*it)->finished)
                done.splice(done.end(), FConnections, it++);
            else
                ++it;
        }
    }
    for (auto& c : done)
        c->thread.join();
}

// Returns an empty string to accept, otherwise the reason for the log. The TCP checks hold FCS
// only within their block, because ActiveConnections takes it again.
std::string TSocketDispatcher::Refusal(int fd, const sockaddr* address, const std::string& peer)
{
    if (!FLocal) {
        std::lock_guard lock(FCS);
        if (!FAllowList || !FAllowList->Allows(address))
            return "address not allowed";
        std::size_t fromPeer = 0;
        for (const auto& c : FConnections)
            fromPeer += !c->finished && c->peer == peer ? 1 : 0;
        if (fromPeer >= FOptions.MaxConnectionsPerAddress)
            return "the address holds its share of the connections";
    } else {
        ucred peer{};
        socklen_t length = sizeof peer;
        // Only a peer running under the server's own user id is served.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid())
            return "another user";
    }
    if (ActiveConnections() >= FOptions.MaxConnections)
        return "no free connection";
    return {};
}

void TSocketDispatcher::AcceptLoop()
{
    for (;;) {
        pollfd p[2] = {{FListener.Fd(), POLLIN, 0}, {FWakeRead.Fd(), POLLIN, 0}};
        if (::poll(p, 2, -1) < 0)
            continue;
        if (p[1].revents)
            return;
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        // The listener is non-blocking, so a client gone before accept gives no socket and the
        // loop waits again.
        TSocket client(::accept4(FListener.Fd(), reinterpret_cast<sockaddr*>(&address), &length,
                                 SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!client.Valid())
            continue;
        ReapFinished();
        const auto* peer = reinterpret_cast<const sockaddr*>(&address);
        const std::string peerText = FLocal ? "local" : AddressText(peer);
        if (const std::string reason = Refusal(client.Fd(), peer, peerText); !reason.empty()) {
            ++FRefused;
            FLogger.Error("refused " + peerText + ": " + reason);
            continue; // closed unread
        }
        if (!FLocal) {
            const int one = 1;
            ::setsockopt(client.Fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
        auto connection = std::make_unique<Connection>();
        connection->socket = std::move(client);
        connection->peer = peerText;
        Connection& c = *connection;
        // The push and the thread start happen under FCS, so no other lock holder sees the entry
        // before c.thread is set; c stays valid because an entry is removed only after its thread
        // has finished.
        std::lock_guard lock(FCS);
        FConnections.push_back(std::move(connection));
        c.thread = std::thread([this, &c] { Serve(c); });
    }
}

void TSocketDispatcher::Serve(Connection& c)
{
    const int fd = c.socket.Fd();
    {
        TDataBlockInterpreter interpreter(&FFactory, FOptions.MaxObjectsPerConnection);
        TBlockReader reader(fd);
        auto lastActivity = Clock::now();
        const bool idleCheck = FOptions.IdleTimeout.count() > 0;
        // With the idle check on, poll wakes every IdleCheckInterval so idle time is checked even
        // with no input; without it, -1 waits for input alone.
        const int idleWait = idleCheck ? static_cast<int>(FOptions.IdleCheckInterval.count()) : -1;
        // Until its first whole block a connection has a short time of its own.
        std::optional<Clock::time_point> firstBlockDeadline;
        if (FOptions.FirstBlockTimeout.count() > 0)
            firstBlockDeadline = lastActivity + FOptions.FirstBlockTimeout;
        // Best effort: the error block gets one second and its failure is ignored, as the
        // connection ends anyway.
        auto sendError = [&](const std::string& why) {
            FLogger.Error(c.peer + ": " + why);
            try {
                WriteBlock(fd, EncodeResult(TStatusResult{hr::BadBlock, why}, TBlockAction::Error),
                           Clock::now() + std::chrono::seconds(1));
            } catch (const std::exception&) {
            }
        };
        bool open = true;
        while (open) {
            int wait = idleWait;
            if (firstBlockDeadline) {
                const int left = PollTimeout(*firstBlockDeadline);
                // Example: an idle wait of 1000 ms with 300 ms left to the first-block deadline
                // waits 300; with no idle check it waits the 300 alone.
                wait = wait < 0 ? left : std::min(wait, left);
            }
            pollfd p{fd, POLLIN, 0};
            const int r = ::poll(&p, 1, wait);
            if (r < 0 && errno == EINTR)
                continue;
            // Bytes that came just in time are still read; a block they do not complete is due at once.
            if (firstBlockDeadline && r <= 0 && Clock::now() >= *firstBlockDeadline) {
                FLogger.Info(c.peer + ": no request in time, disconnected");
                break;
            }
            // Bytes that never make a whole block do not keep a connection alive.
            if (idleCheck && Clock::now() - lastActivity > FOptions.IdleTimeout) {
                FLogger.Info(c.peer + ": idle, disconnected");
                break;
            }
            if (r == 0)
                continue;
            // Closed ends quietly; Error replies only when the bytes broke the block format,
            // otherwise the connection just ends; Blocks goes on to handle every whole block read.
            switch (reader.Fill()) {
            case TBlockReader::TFill::Closed: open = false; continue;
            case TBlockReader::TFill::Error:
                if (reader.BlockError() != TBlockError::None)
                    sendError(BlockErrorText(reader.BlockError()));
                open = false;
                continue;
            case TBlockReader::TFill::Blocks: break;
            }
            while (open && reader.HasBlock()) {
                const TDataBlock block = reader.Next();
                // The first whole block lifts the first-block deadline for good.
                firstBlockDeadline.reset();
                lastActivity = Clock::now();
                try {
                    const TDataBlock result = interpreter.Interpret(block);
                    // Each result is written before the next buffered block is interpreted, so
                    // answers keep the order of the requests.
                    WriteBlock(fd, result, Clock::now() + FOptions.WriteTimeout);
                } catch (const EBlockFormat& e) {
                    sendError(e.what());
                    open = false;
                } catch (const std::exception& e) {
                    FLogger.Error(c.peer, &e);
                    open = false;
                }
                // Stamped again after the work, so a long interpretation is not counted as idle
                // time.
                lastActivity = Clock::now();
            }
        }
        // The client's objects go on this thread, before the connection counts as ended.
    }
    // The socket is closed under cs so it cannot race a Shutdown from CloseConnections; finished
    // is set only after, because once it is true the accept thread may reap and destroy this
    // Connection.
    c.Close();
    c.finished = true;
}

} // namespace halvex
