// The network register serves one client at a time: a client that says nothing holds nobody up, one
// that stops in the middle of an exchange or drips its bytes gives it up to the next; one quiet
// between exchanges keeps it. The driver's link never takes a register's port by meeting itself.
#include "ClassicFrame.h"
#include "ConnectionParams.h"
#include "DriverError.h"
#include "ResultCodes.h"
#include "ScriptedRegister.h"
#include "SerialLink.h"
#include "TcpPort.h"
#include "TcpEmulatorServer.h"
#include "UniqueFd.h"
#include "VirtualRegister.h"
#include "Wire.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <limits>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace emu::testing {
namespace {

using Clock = std::chrono::steady_clock;

common::UniqueFd Connect(int port)
{
    common::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    return fd;
}

// What comes within timeoutMs: the bytes, "closed" when the server hung up, "" on silence.
std::string Receive(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return {};
    char buffer[64];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    return n <= 0 ? "closed" : std::string(buffer, static_cast<std::size_t>(n));
}

long MsSince(Clock::time_point t)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

const std::string kDeviceTypeAnswered("\xFC\x00", 2);

// One whole classic exchange: ENQ, the command frame, the answer taken with ACK. The answer, or
// what came instead.
std::string ClassicExchange(int fd)
{
    if (::send(fd, &halvex::kENQ, 1, 0) != 1)
        return "unsent";
    if (const std::string nak = Receive(fd, 3000); nak != std::string(1, halvex::kNAK))
        return "ENQ: " + nak;
    const std::string frame = halvex::MakeClassicFrame("\xFC"); // the device type
    if (::send(fd, frame.data(), frame.size(), 0) != static_cast<ssize_t>(frame.size()))
        return "unsent";
    std::string reply;
    // ACK, STX, length, the data, the check byte.
    while (reply.size() < 3 || reply.size() < 4u + static_cast<std::uint8_t>(reply[2])) {
        const std::string more = Receive(fd, 3000);
        if (more.empty() || more == "closed")
            return "answer: " + reply + more;
        reply += more;
    }
    ::send(fd, &halvex::kACK, 1, 0);
    return reply.substr(3, static_cast<std::uint8_t>(reply[2]));
}

struct Served {
    explicit Served(const TcpServerOptions& options,
                    std::shared_ptr<vontel::Register> target = std::make_shared<vontel::ScriptedRegister>())
        : server(std::move(target), [] { return std::string("1"); }, options), serving([this] { server.Run(); })
    {
    }
    ~Served()
    {
        server.Stop();
        serving.join();
    }
    TcpEmulatorServer server;
    std::thread serving;
};

TcpServerOptions Options(int firstMs, int idleMs, int messageMs)
{
    TcpServerOptions options;
    options.announcePort = 0;
    options.firstRequestTimeoutMs = firstMs;
    options.idleTimeoutMs = idleMs;
    options.messageTimeoutMs = messageMs;
    return options;
}

TEST(TcpEmulatorServer, ASilentClientHoldsNobodyUpAndIsDroppedAfterItsFirstRequestTime)
{
    Served served(Options(200, 400, 60000));
    const auto start = Clock::now();
    common::UniqueFd silent = Connect(served.server.Port());
    common::UniqueFd next = Connect(served.server.Port());
    EXPECT_EQ(ClassicExchange(next.Get()).substr(0, 2), kDeviceTypeAnswered);
    const auto heard = Clock::now();
    EXPECT_EQ(Receive(silent.Get(), 3000), "closed");
    EXPECT_GE(MsSince(start), 150) << "dropped after its first-request time, not before";

    // A client that finished an exchange is dropped after the idle time, not before.
    EXPECT_EQ(Receive(next.Get(), 3000), "closed");
    EXPECT_GE(MsSince(heard), 300);
}

// Fifty connections that say nothing, made at once (more than a listen queue holds), keep a
// client that speaks waiting for none of them: with the register's own bounds it is served while
// they are all still there, well before the first of them is dropped.
TEST(TcpEmulatorServer, ACrowdOfSilentConnectionsKeepsNoClientWaiting)
{
    Served served(Options(10000, 60000, 10000));
    std::vector<common::UniqueFd> silent;
    for (int i = 0; i < 50; ++i) {
        silent.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(served.server.Port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(silent.back().Get(), reinterpret_cast<sockaddr*>(&a), sizeof a); // in progress, never waited for
    }
    vontel::SerialLink::Settings settings;
    settings.timeout = 2000;
    vontel::SerialLink link(settings, [port = served.server.Port()](halvex::TConnectionParams&) {
        return std::make_shared<vontel::TcpPort>("127.0.0.1", port, 30000, 2000);
    });
    std::string request;
    vontel::EncodeRequest(vontel::Request{30, vontel::MethodId::GetECRStatus, {}}, request);
    std::string reply;
    EXPECT_EQ(link.Exchange(request, reply), 0) << "served";
    vontel::Answer answer;
    EXPECT_TRUE(vontel::DecodeAnswer(reply, answer));
    EXPECT_EQ(Receive(silent.front().Get(), 0), "") << "served while the silent ones still wait";
}

// A client held at ENQ, or one that drips a byte now and then, is dropped once its message has
// taken the message time-out, and the client waiting behind it is served; no idle limit comes into it.
TEST(TcpEmulatorServer, AClientStuckInAnExchangeGivesTheRegisterUp)
{
    Served served(Options(60000, 60000, 300));
    struct Case {
        const char* name;
        char drip; // 0: nothing after the ENQ
    } cases[] = {{"held at ENQ", 0}, {"dripping frame bytes", halvex::kSTX}, {"dripping ENQs", halvex::kENQ},
                 {"dripping noise", '\x7F'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        common::UniqueFd stuck = Connect(served.server.Port());
        ASSERT_EQ(::send(stuck.Get(), &halvex::kENQ, 1, 0), 1);
        EXPECT_EQ(Receive(stuck.Get(), 3000), std::string(1, halvex::kNAK));
        const auto start = Clock::now();
        common::UniqueFd next = Connect(served.server.Port());
        ASSERT_EQ(::send(next.Get(), &halvex::kENQ, 1, 0), 1);
        // While the next one waits, the stuck one goes on as it does.
        std::string answer;
        while (answer.empty() && MsSince(start) < 10000) {
            if (c.drip) ::send(stuck.Get(), &c.drip, 1, MSG_NOSIGNAL);
            answer = Receive(next.Get(), 100);
        }
        EXPECT_EQ(answer, std::string(1, halvex::kNAK));
        EXPECT_GE(MsSince(start), 200) << "the stuck one had its message time";
        EXPECT_LT(MsSince(start), 5000);
        // Whatever the stuck one got back to its drips, the connection ends.
        std::string rest;
        while ((rest = Receive(stuck.Get(), 3000)) != "closed" && !rest.empty()) {
        }
        EXPECT_EQ(rest, "closed");
        next.Reset(); // and the next one leaves
    }
}

// Between exchanges a client may stay quiet longer than a message may take.
TEST(TcpEmulatorServer, AClientQuietBetweenExchangesKeepsTheRegister)
{
    Served served(Options(60000, 60000, 150));
    common::UniqueFd client = Connect(served.server.Port());
    EXPECT_EQ(ClassicExchange(client.Get()).substr(0, 2), kDeviceTypeAnswered);
    EXPECT_EQ(Receive(client.Get(), 600), "") << "still connected after four message times";
    EXPECT_EQ(ClassicExchange(client.Get()).substr(0, 2), kDeviceTypeAnswered);
}

// Values that once reached an overflowing cast or sum of the register, each in one request over
// TCP: answered with the register's error, and the register answers the next request as before.
TEST(TcpEmulatorServer, OutsideValuesInOneRequestGetTheRegistersError)
{
    Served served(Options(10000, 60000, 10000), std::make_shared<VirtualRegister>(std::string()));
    vontel::SerialLink::Settings settings;
    settings.timeout = 2000;
    vontel::SerialLink link(settings, [port = served.server.Port()](halvex::TConnectionParams&) {
        return std::make_shared<vontel::TcpPort>("127.0.0.1", port, 0, 2000);
    });
    using vontel::PropertyId;
    using vontel::MethodId;
    const vontel::Value huge = std::numeric_limits<vontel::Currency>::max();
    const vontel::Date farDate{7.27e197};
    struct Case {
        const char* name;
        MethodId method;
        vontel::Fields fields;
        vontel::Integer code;
    } cases[] = {
        {"a date of 7.27e197 as Storno's price", MethodId::Storno,
         {{PropertyId::Quantity, 1.0}, {PropertyId::Price, farDate}}, vontel::rc::BadParameters},
        {"report dates past the calendar", MethodId::GetEKLZSessionReportInDatesRange,
         {{PropertyId::FirstSessionDate, farDate}, {PropertyId::LastSessionDate, farDate}}, vontel::rc::BadParameters},
        {"payments past an amount", MethodId::FNBuildCorrectionReceipt,
         {{PropertyId::Summ1, huge}, {PropertyId::Summ2, huge}}, vontel::rc::MoneyOverflow},
        {"a graphics line past the integers", MethodId::LoadLineDataEx,
         {{PropertyId::LineNumber, std::numeric_limits<vontel::Integer>::max()}, {PropertyId::LineData, vontel::Text(u"x")}},
         vontel::rc::BadParameters},
    };
    std::string bytes;
    std::string reply;
    vontel::Answer answer;
    const auto call = [&](MethodId method, const vontel::Fields& fields) {
        bytes.clear();
        vontel::EncodeRequest(vontel::Request{30, method, fields}, bytes);
        EXPECT_EQ(link.Exchange(bytes, reply), 0);
        EXPECT_TRUE(vontel::DecodeAnswer(reply, answer));
        return answer.resultCode;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(c.method, c.fields), c.code);
        EXPECT_EQ(call(MethodId::GetECRStatus, {}), 0);
    }
}

// A free port of 127.0.0.1 among the even ones of [low, high], from a place of this process's own.
int FreeEvenPort(int low, int high)
{
    const int span = (high - low) / 2;
    for (int i = 0; i < span; ++i) {
        const int port = low + 2 * ((static_cast<int>(::getpid()) + i) % span);
        common::UniqueFd probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(probe.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            return port;
    }
    return 0;
}

// A port that no register listens on yet, in the range the kernel gives connections their own
// ports from: tried again and again (a driver waiting for its register), the driver's link is
// refused every time and never takes the port by meeting itself there, so the register starts on it.
// The kernel gives connections the even ports first, one after another: within the range's size
// in tries one of them gets the port itself.
TEST(TcpEmulatorServer, TheDriversLinkNeverConnectsToItselfOnAPortWithoutAListener)
{
    int low = 0;
    int high = 0;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
    if (low <= 0 || high <= low)
        GTEST_SKIP() << "no ephemeral port range to try";
    const int port = FreeEvenPort(low, high);
    ASSERT_GT(port, 0);
    int connected = 0;
    for (int attempt = 0; attempt <= high - low && connected == 0; ++attempt) {
        vontel::TcpPort link("127.0.0.1", port, 1000, 100);
        try {
            link.Open();
            connected = attempt + 1;
        } catch (const halvex::EDriverError& e) {
            ASSERT_EQ(e.ErrorCode(), halvex::kErrPortUnavailable) << "refused as when nothing answers";
        }
    }
    EXPECT_EQ(connected, 0) << "connected to itself on port " << port << " at try " << connected;
    TcpServerOptions options = Options(10000, 60000, 10000);
    options.port = port;
    EXPECT_NO_THROW(TcpEmulatorServer(std::make_shared<vontel::ScriptedRegister>(), [] { return std::string("1"); },
                                      options));
}

} // namespace
} // namespace emu::testing
