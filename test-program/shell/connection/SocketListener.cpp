#include "SocketListener.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <system_error>

namespace quorbin {

namespace {

// The largest datagram there is.
constexpr std::size_t kDatagramSize = 65536;
// What one wake-up takes from a connection: a sender that never pauses leaves the window live.
constexpr qsizetype kReadChunk = 1 << 20;
constexpr int kBacklog = 50;

QString SystemText(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

// A socket bound to every address at port: IPv6 taking IPv4 too where the system has it, else
// IPv4. The address may be taken again at once after a close, as Qt's own listeners do.
common::UniqueFd BoundSocket(int type, quint16 port, int& error)
{
    const int one = 1, zero = 0;
    common::UniqueFd fd(::socket(AF_INET6, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd) {
        sockaddr_in6 any{};
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        any.sin6_port = htons(port);
        ::setsockopt(fd.Get(), IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
        ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0) return fd;
        error = errno;
        return {};
    }
    if (errno != EAFNOSUPPORT) {
        error = errno;
        return {};
    }
    fd.Reset(::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = htons(port);
    if (fd) ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (fd && ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0) return fd;
    error = errno;
    return {};
}

quint16 LocalPort(int fd)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

} // namespace

TSocketListener::TSocketListener(QObject* parent) : QObject(parent) {}

TSocketListener::~TSocketListener()
{
    Close();
}

bool TSocketListener::Listen(bool udp, quint16 port, QString& error)
{
    Close();
    int code = 0;
    common::UniqueFd fd = BoundSocket(udp ? SOCK_DGRAM : SOCK_STREAM, port, code);
    if (fd && !udp && ::listen(fd.Get(), kBacklog) != 0) {
        code = errno;
        fd.Reset();
    }
    if (!fd) {
        error = SystemText(code);
        return false;
    }
    FPort = LocalPort(fd.Get());
    FSocket = std::move(fd);
    FNotifier = new QSocketNotifier(FSocket.Get(), QSocketNotifier::Read, this);
    if (udp) connect(FNotifier, &QSocketNotifier::activated, this, &TSocketListener::ReadDatagrams);
    else connect(FNotifier, &QSocketNotifier::activated, this, &TSocketListener::Accept);
    return true;
}

void TSocketListener::Close()
{
    // Closing is never asked for from inside a notifier's own signal: the page's button does it.
    for (auto& [notifier, fd] : FConnections) delete notifier;
    FConnections.clear();
    delete FNotifier;
    FNotifier = nullptr;
    FSocket.Reset();
    FPort = 0;
}

void TSocketListener::Accept()
{
    for (;;) {
        common::UniqueFd connection(::accept4(FSocket.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!connection) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Out of descriptors or memory: no more connections are taken, as Qt's listener pauses
            // then, rather than the event loop being woken for them again and again.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) FNotifier->setEnabled(false);
            return;
        }
        auto* notifier = new QSocketNotifier(connection.Get(), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier] { ReadConnection(notifier); });
        FConnections.emplace(notifier, std::move(connection));
    }
}

void TSocketListener::ReadConnection(QSocketNotifier* notifier)
{
    const auto it = FConnections.find(notifier);
    if (it == FConnections.end()) return;
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(it->second.Get(), buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, n);
            if (bytes.size() < kReadChunk) continue;
            break;
        }
        if (n < 0 && errno == EINTR) continue;
        // The peer closed or the connection failed: what came before it still counts.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) Drop(notifier);
        break;
    }
    if (!bytes.isEmpty()) emit DataArrived(bytes);
}

void TSocketListener::Drop(QSocketNotifier* notifier)
{
    // Called from the notifier's own signal: it goes when that is over.
    notifier->setEnabled(false);
    notifier->deleteLater();
    FConnections.erase(notifier);
}

void TSocketListener::ReadDatagrams()
{
    QByteArray datagram(kDatagramSize, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::recv(FSocket.Get(), datagram.data(), datagram.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;
        emit DataArrived(datagram.first(n));
    }
}

} // namespace quorbin

#include "moc_SocketListener.cpp"
