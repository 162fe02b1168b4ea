// Halvex under load: clients over TCP loopback (16 by default), each sending its commands (2,000
// by default) to one emulated register through the server while taking and releasing the port's
// lock, in each protocol. It checks that nothing is lost, that no client ever gets another
// client's answer and that the lock has one holder at a time, and reports the exchanges per
// second and the time the TCP path adds to a direct serial exchange measured in the same run
// (target: under 0.5 ms at the median), and the line use: how busy all clients together keep the
// line (target: at least 90 %). The exit status is 1 when a check or a target fails.
//
// Line use is the exchanges per second of all clients together against the exchanges per second
// of one client alone with its exchanges back to back on the line (the server's own device layer,
// no TCP in between; the faster of a run before the load and one after it), measured in the same
// run: the share of the wall time the line would be busy if each exchange under load took as long
// as it does alone. Exchanges on one line never overlap, so it stays at or under 100 % but for the
// noise of the measurements. For reference it also shows the line use of the same clients calling
// the server's objects in this process, without TCP: the same worker, queue and locks; and how fast
// one client alone runs while plain TCP pairs with no server make as many round trips as the clients
// did: what the clients' own traffic costs the line on this machine.
//
//   halvex-load-bench [clients [commands]]
//
// Each client sends a command code of its own (0x20 + its number), which the register answers
// with that code and its "not supported" error byte, so an answer shows whose command it was;
// every tenth command is the status command 11 (the default operator password).
#include "BenchArgs.h"
#include "CPrintf.h"
#include "ComPort.h"
#include "EmulatorProcess.h"
#include "Halvex.h"
#include "HalvexClient.h"
#include "HexData.h"
#include "PortMap.h"
#include "PrinterProtocolFactory.h"
#include "TCPServer.h"
#include "TempFolder.h"
#include "UniqueFd.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using bench::CPrintf;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCom = 9;
constexpr int kWarmUp = 100;
constexpr std::int32_t kCommandTimeout = 10000;
constexpr std::int32_t kPortLocked = -18;

std::string Command(int client, int i)
{
    if (i % 10 == 9)
        return std::string("\x11\x1E\0\0\0", 5);
    return std::string(1, static_cast<char>(0x20 + client));
}

// The answer belongs to the command: the same command code, and for the status its error byte 0.
bool AnswerFits(const std::string& command, const std::string& answer)
{
    if (answer.size() < 2 || answer[0] != command[0])
        return false;
    return command[0] == '\x11' ? answer[1] == '\0' : answer.size() == 2;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

// Microseconds of each exchange.
template <class Exchange>
std::vector<double> Time(int count, Exchange&& exchange, int& failures)
{
    std::vector<double> us;
    us.reserve(count);
    for (int i = 0; i < kWarmUp; ++i)
        exchange(i);
    for (int i = 0; i < count; ++i) {
        const auto t0 = Clock::now();
        failures += exchange(i) ? 0 : 1;
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return us;
}

struct LoadResult {
    std::atomic<long> exchanges{0};
    std::atomic<int> lost{0};      // a call that failed or came back empty
    std::atomic<int> foreign{0};   // an answer that was not the client's own
    std::atomic<int> lockRule{0};  // two holders at once, or an unlock that failed
    std::atomic<int> locked{0};    // locks taken
    std::atomic<int> refused{0};   // LockPort answered "port locked"
    double seconds = 0;
    std::vector<double> latency;   // microseconds of every exchange

    bool Clean(long expected) const
    {
        return exchanges == expected && lost == 0 && foreign == 0 && lockRule == 0;
    }
};

// Plain TCP round trips on loopback between pairs of threads, at a set total rate, with no server
// in between: the traffic the clients themselves make, to show what it alone costs the line.
class TcpChatter {
public:
    TcpChatter(int pairs, double perSecond)
    {
        common::UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (!listener || ::bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener.Get(), pairs) != 0 ||
            ::getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("TCP pairs: no listener");
        const auto gap = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pairs / perSecond));
        for (int k = 0; k < pairs; ++k) {
            common::UniqueFd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            if (!client || ::connect(client.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                throw std::runtime_error("TCP pairs: no connection");
            common::UniqueFd served(::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            const int one = 1;
            ::setsockopt(client.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ::setsockopt(served.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            threads_.emplace_back([fd = std::move(served)] {
                char buffer[64];
                while (::recv(fd.Get(), buffer, sizeof buffer, 0) > 0 && ::send(fd.Get(), buffer, 40, 0) == 40) {
                }
            });
            threads_.emplace_back([this, gap, fd = std::move(client)] {
                char buffer[64] = {};
                for (auto next = Clock::now(); !stop_; next += gap) {
                    std::this_thread::sleep_until(next);
                    if (::send(fd.Get(), buffer, 40, 0) != 40 || ::recv(fd.Get(), buffer, sizeof buffer, 0) <= 0)
                        return;
                }
                ::shutdown(fd.Get(), SHUT_RDWR);
            });
        }
    }
    ~TcpChatter()
    {
        stop_ = true;
        for (auto& t : threads_)
            t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// All clients at once, each taking and releasing the lock now and then. Open(k) gives client k
// with the port open; the clients over TCP and the server's own objects answer the same calls.
template <class Open>
void RunLoad(int clients, int commands, Open&& open, LoadResult& r)
{
    std::atomic<int> holders{0};
    std::vector<std::vector<double>> latency(clients);
    const auto t0 = Clock::now();
    std::vector<std::thread> threads;
    for (int k = 0; k < clients; ++k) {
        threads.emplace_back([&, k] {
            try {
                auto c = open(k);
                latency[k].reserve(commands);
                auto send = [&](int i) {
                    const std::string command = Command(k, i);
                    std::int32_t code = 0;
                    const auto s = Clock::now();
                    const std::string answer =
                        halvex::HexToData(c->SendData(kCommandTimeout, halvex::DataToHex(command), code));
                    latency[k].push_back(std::chrono::duration<double, std::micro>(Clock::now() - s).count());
                    ++r.exchanges;
                    if (answer.empty())
                        ++r.lost;
                    else if (!AnswerFits(command, answer))
                        ++r.foreign;
                };
                for (int i = 0; i < commands;) {
                    if (i % 50 != 25) {
                        send(i++);
                        continue;
                    }
                    const std::int32_t lock = c->LockPort(kCom);
                    if (lock == kPortLocked) {
                        ++r.refused;
                        send(i++);
                        continue;
                    }
                    if (lock != 0) {
                        ++r.lockRule;
                        send(i++);
                        continue;
                    }
                    ++r.locked;
                    if (holders.fetch_add(1) != 0)
                        ++r.lockRule;
                    for (int n = 0; n < 3 && i < commands; ++n)
                        send(i++);
                    holders.fetch_sub(1);
                    if (c->UnlockPort() != 0)
                        ++r.lockRule;
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "client %d: %s\n", k, e.what());
                ++r.lost;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    for (const auto& l : latency)
        r.latency.insert(r.latency.end(), l.begin(), l.end());
}

bool RunProtocol(int protocolType, int clients, int commands, const std::string& dir)
{
    const char* name = protocolType == 1 ? "protocol 2" : "classic";
    emu::EmulatorProcess emulator({"--protocol", protocolType == 1 ? "2" : "classic", "--name", "load",
                                   "--state-dir", dir + "/state"});
    bool ok = true;

    // The direct serial exchange: the server's own device layer on the register's line, the
    // exchanges back to back. Run before the load and again after it, when the server's port has
    // closed with its last client.
    auto runDirect = [&] {
        halvex::TConnectionParams params;
        params.ProtocolType = protocolType;
        params.BaudRate = 6;
        params.Timeout = 1000;
        auto port = std::make_shared<halvex::TComPort>(params, emulator.SlavePath());
        auto protocol = halvex::GetProtocolFactory(protocolType).Instance(port, params);
        port->Open();
        halvex::TCommandRec rec;
        rec.Timeout = kCommandTimeout;
        int failures = 0;
        std::vector<double> us = Time(commands, [&](int i) {
            rec.Command = Command(0, i);
            try {
                protocol->Send(rec);
            } catch (const std::exception&) {
                return false;
            }
            return AnswerFits(rec.Command, rec.Answer);
        }, failures);
        ok = ok && failures == 0;
        return us;
    };
    // Exchanges per second of a run.
    auto rate = [](const std::vector<double>& us) {
        double seconds = 0;
        for (double t : us)
            seconds += t / 1e6;
        return seconds > 0 ? static_cast<double>(us.size()) / seconds : 0;
    };
    const std::vector<double> direct = runDirect();

    // The server in this process, its port COM9 on the same line.
    common::PortMap().SetTarget(kCom, emulator.SlavePath());
    halvex::TTCPServer server;
    server.SetPort(0);
    server.SetEnabled(true);
    server.Update();
    const std::string address = "127.0.0.1:" + std::to_string(server.ActivePort());
    auto open = [&](int client) {
        auto c = halvex::THalvexClient::Connect(address);
        c->SetProtocolType(protocolType);
        c->Connect(client, "halvex-load-bench", "bench");
        if (c->OpenPort(kCom, 6, 1000) != 0)
            throw std::runtime_error("OpenPort: " + c->ResultDescription());
        return c;
    };

    // One client alone: the same exchanges through TCP and the server.
    std::vector<double> viaServer;
    {
        auto c = open(0);
        int failures = 0;
        viaServer = Time(commands, [&](int i) {
            const std::string command = Command(0, i);
            std::int32_t code = 0;
            const std::string answer = halvex::HexToData(c->SendData(kCommandTimeout, halvex::DataToHex(command), code));
            return AnswerFits(command, answer);
        }, failures);
        ok = ok && failures == 0;
    }

    LoadResult r;
    RunLoad(clients, commands, open, r);
    // The same clients on the server's own objects in this process: the worker, the queue and the
    // locks are the same, without TCP. Shown beside the target, not counted for it: the difference
    // is what the TCP path's threads cost the line on this machine.
    LoadResult local;
    RunLoad(clients, commands, [&](int client) {
        auto c = std::make_unique<halvex::THalvex>();
        c->SetProtocolType(protocolType);
        c->Connect(client, "halvex-load-bench", "bench");
        if (c->OpenPort(kCom, 6, 1000) != 0)
            throw std::runtime_error("OpenPort: " + c->ResultDescription());
        return c;
    }, local);
    const long expected = static_cast<long>(clients) * commands;

    const double added = Median(viaServer) - Median(direct);
    // The faster of the two runs alone: a run that a busy machine slowed would make the clients'
    // share look larger than it is.
    const double aloneBefore = rate(direct);
    const double aloneAfter = rate(runDirect());
    const double aloneRate = std::max(aloneBefore, aloneAfter);
    // The line alone again, while as many plain TCP pairs as clients make the clients' round trips.
    double withTraffic = 0;
    {
        TcpChatter chatter(clients, static_cast<double>(r.exchanges) / r.seconds);
        withTraffic = rate(runDirect());
    }
    auto lineUseOf = [&](const LoadResult& load) {
        return aloneRate > 0 ? 100.0 * (static_cast<double>(load.exchanges) / load.seconds) / aloneRate : 0;
    };
    const double loadRate = static_cast<double>(r.exchanges) / r.seconds;
    const double lineUse = lineUseOf(r);
    constexpr double kTargetLineUse = 90;
    CPrintf("%-10s direct serial exchange      median %7.1f us\n", name, Median(direct));
    CPrintf("%-10s through TCP and the server  median %7.1f us   added %7.1f us (target < 500) %s\n", name,
            Median(viaServer), added, added < 500 ? "" : "OVER TARGET");
    CPrintf("%-10s %d clients x %d commands: %ld exchanges in %.2f s, %.0f per s; latency median %.1f us, "
            "99%% %.1f us\n",
            name, clients, commands, r.exchanges.load(), r.seconds, loadRate, Median(r.latency),
            Percentile(r.latency, 0.99));
    CPrintf("%-10s line use %.0f %% (%d clients %.0f per s; one alone back to back %.0f per s before, %.0f after)  "
            "target >= %.0f %%  %s\n",
            name, lineUse, clients, loadRate, aloneBefore, aloneAfter, kTargetLineUse,
            lineUse >= kTargetLineUse ? "ok" : "MISSED");
    ok = ok && added < 500 && lineUse >= kTargetLineUse;
    CPrintf("%-10s one alone back to back while %d plain TCP pairs (no server) make the clients' %.0f round "
            "trips per s: %.0f per s, %.0f %% (for reference)\n",
            name, clients, loadRate, withTraffic, aloneRate > 0 ? 100.0 * withTraffic / aloneRate : 0);
    CPrintf("%-10s without TCP: the same clients on the server's objects in this process, line use %.0f %% "
            "(%.0f per s; for reference)%s\n",
            name, lineUseOf(local), static_cast<double>(local.exchanges) / local.seconds,
            local.Clean(expected) ? "" : "  FAILURES");
    ok = ok && local.Clean(expected);
    CPrintf("%-10s locks taken %d, refused %d; lost %d, foreign answers %d, lock-rule breaks %d %s\n", name,
            r.locked.load(), r.refused.load(), r.lost.load(), r.foreign.load(), r.lockRule.load(),
            r.Clean(expected) ? "" : "FAILURES");
    ok = ok && r.Clean(expected);
    server.SetEnabled(false);
    server.Update();
    return ok;
}


} // namespace

int main(int argc, char** argv)
{
    bench::Args args(argc, argv,
                     "halvex-load-bench [clients [commands]]\n  clients (1 to 64, default 16) over TCP loopback, each sending its commands\n"
                     "  (default 2000) to one emulated register through the server, in each protocol.\n"
                     "  Targets: the server adds under 500 us to an exchange; line use at least 90 %:\n"
                     "  the exchanges per second of all clients together against those of one client\n"
                     "  alone with its exchanges back to back on the line. Exits with 1 when one is missed");
    const int clients = static_cast<int>(args.Number(0, 16, 1, 64));
    const int commands = static_cast<int>(args.Number(1, 2000, 1, 100000000));
    args.Done();
    try {
        // A folder of its own for the port map and the register's state, removed at the end.
        lorvik::testing::TempFolder folder("halvex-load-bench");
        ::setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
        const bool classic = RunProtocol(0, clients, commands, folder.Path().string());
        const bool protocol2 = RunProtocol(1, clients, commands, folder.Path().string());
        return classic && protocol2 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "halvex-load-bench: %s\n", e.what());
        return 1;
    }
}
