// Halvex under load: clients over TCP loopback (16 by default) share one emulated register
// through the server, each sending its commands while taking and releasing the port's lock, in
// each protocol. It checks that nothing is lost, that no client ever gets another client's answer
// and that the lock has one holder at a time. The exit status is 1 when a check or a goal fails.
//
// The headline is the line use on a line paced at a real rate (115200 bit/s 8N1 by default): a
// relay between the server and the emulator hands each byte on no sooner than the line would have
// carried it. Line use is the exchanges per second of all clients together against those of the
// server's device layer alone with its exchanges back to back on the same paced line (the faster
// of a run before the load and one after it): how busy the clients keep the register's line.
// Goal: at least 90 %.
//
// Then, on the pseudo-terminal without a line rate: the time a lone client's exchange takes
// through TCP and through the local socket beyond the direct device-layer exchange (medians of
// interleaved rounds), against what it took before each port had a worker thread; and the same
// load there, a figure of the CPU the processes compete for, with no goal.
//
//   halvex-load-bench [clients [commands]] [--rate BITS] [--pty-commands N]
//
// Each client sends a command code of its own (0x20 + its number), which the register answers
// with that code and its "not supported" error byte, so an answer shows whose command it was;
// every tenth command is the status command 11 (the default operator password).
#include "BaudRate.h"
#include "BenchArgs.h"
#include "CPrintf.h"
#include "ComPort.h"
#include "EmulatorProcess.h"
#include "HalvexClient.h"
#include "HexData.h"
#include "PacedLine.h"
#include "PortMap.h"
#include "PrinterProtocolFactory.h"
#include "TCPServer.h"
#include "TempFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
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

// All clients at once, each taking and releasing the lock now and then. Open(k) gives client k
// with the port open.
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

// A lone client's added latency before each port ran its exchanges on a worker thread: the
// median of the added median over 10 paired rounds of 2,000 exchanges, through TCP and the local
// socket, measured on the suite's own machine. The goal is to add no more than that.
struct LoneClientGoal {
    double tcpUs, localUs;
};
constexpr LoneClientGoal kLoneClientGoal[2] = {{90, 85}, {93, 46}};
constexpr double kLineUseGoal = 90;
constexpr int kLoneRounds = 10;

struct Options {
    int clients = 16;
    int commands = 0;      // each client's on the paced line
    int ptyCommands = 2000; // each client's on the pseudo-terminal
    int rate = 115200;
    int baudIndex = 6;
};

const char* Mark(bool ok)
{
    return ok ? "ok" : "MISSED";
}

// The server's own device layer on a line, exchanges back to back.
class DirectLine {
public:
    DirectLine(int protocolType, const std::string& path, int baudIndex)
    {
        params_.ProtocolType = protocolType;
        params_.BaudRate = baudIndex;
        params_.Timeout = 1000;
        port_ = std::make_shared<halvex::TComPort>(params_, path);
        protocol_ = halvex::GetProtocolFactory(protocolType).Instance(port_, params_);
        port_->Open();
        rec_.Timeout = kCommandTimeout;
    }
    bool Exchange(int i)
    {
        rec_.Command = Command(0, i);
        try {
            protocol_->Send(rec_);
        } catch (const std::exception&) {
            return false;
        }
        return AnswerFits(rec_.Command, rec_.Answer);
    }

private:
    halvex::TConnectionParams params_;
    std::shared_ptr<halvex::TComPort> port_;
    std::shared_ptr<halvex::IPrinterProtocol> protocol_;
    halvex::TCommandRec rec_;
};

// Exchanges per second of a run.
double Rate(const std::vector<double>& us)
{
    double seconds = 0;
    for (double t : us)
        seconds += t / 1e6;
    return seconds > 0 ? static_cast<double>(us.size()) / seconds : 0;
}

// The server in this process: TCP on a free loopback port and the local socket, its COM9 on path.
class Server {
public:
    Server(int protocolType, const std::string& path, int baudIndex) : protocolType_(protocolType), baudIndex_(baudIndex)
    {
        common::PortMap().SetTarget(kCom, path);
        tcp_.SetPort(0);
        tcp_.SetEnabled(true);
        tcp_.Update();
    }
    ~Server()
    {
        tcp_.SetEnabled(false);
        tcp_.Update();
    }
    std::string Tcp() const { return "127.0.0.1:" + std::to_string(tcp_.ActivePort()); }
    // Client k with the port open, over TCP or (where is empty) the local socket.
    std::unique_ptr<halvex::THalvexClient> Open(const std::string& where, int client) const
    {
        auto c = halvex::THalvexClient::Connect(where);
        c->SetProtocolType(protocolType_);
        c->Connect(client, "halvex-load-bench", "bench");
        if (c->OpenPort(kCom, baudIndex_, 1000) != 0)
            throw std::runtime_error("OpenPort: " + c->ResultDescription());
        return c;
    }

private:
    const int protocolType_, baudIndex_;
    halvex::TTCPServer tcp_;
    halvex::TLocalServer local_;
};

bool Report(const char* name, const LoadResult& r, long expected)
{
    CPrintf("%-10s   locks taken %d, refused %d; lost %d, foreign answers %d, lock-rule breaks %d %s\n", name,
                r.locked.load(), r.refused.load(), r.lost.load(), r.foreign.load(), r.lockRule.load(),
                r.Clean(expected) ? "" : "FAILURES");
    return r.Clean(expected);
}

// The headline: the clients against the device layer alone on a line paced at the chosen rate.
bool RunPaced(int protocolType, const Options& o, const emu::EmulatorProcess& emulator)
{
    const char* name = protocolType == 1 ? "protocol 2" : "classic";
    bench::PacedLine line(emulator.SlavePath(), o.rate);
    bool ok = true;
    auto alone = [&] {
        DirectLine direct(protocolType, line.HostPath(), o.baudIndex);
        int failures = 0;
        const std::uint64_t bytes0 = line.Bytes();
        const std::vector<double> us = Time(o.commands, [&](int i) { return direct.Exchange(i); }, failures);
        ok = ok && failures == 0;
        return std::pair(Rate(us), static_cast<double>(line.Bytes() - bytes0) / (o.commands + kWarmUp));
    };
    const auto [before, bytesEach] = alone();
    LoadResult r;
    std::uint64_t loadBytes = 0;
    {
        Server server(protocolType, line.HostPath(), o.baudIndex);
        const std::uint64_t bytes0 = line.Bytes();
        RunLoad(o.clients, o.commands, [&](int k) { return server.Open(server.Tcp(), k); }, r);
        loadBytes = line.Bytes() - bytes0;
    }
    const double after = alone().first;
    const double aloneRate = std::max(before, after);
    const double loadRate = static_cast<double>(r.exchanges) / r.seconds;
    const double lineUse = aloneRate > 0 ? 100.0 * loadRate / aloneRate : 0;
    // How much of the time the line carried bytes, both directions counted as one half-duplex line.
    const double byteSeconds = std::chrono::duration<double>(line.ByteTime()).count();
    const double busyAlone = 100.0 * bytesEach * byteSeconds * aloneRate;
    const double busyLoad = 100.0 * static_cast<double>(loadBytes) * byteSeconds / r.seconds;
    CPrintf("%-10s line at %d bit/s 8N1: device layer alone %.1f exchanges per s (%.1f before the load, %.1f after), "
                "%d clients x %d commands %.1f per s\n",
                name, o.rate, aloneRate, before, after, o.clients, o.commands, loadRate);
    CPrintf("%-10s   line use %.1f %%  goal >= %.0f %%  %s   (bytes on the line %.0f %% of the time alone, %.0f %% "
                "under the load)\n",
                name, lineUse, kLineUseGoal, Mark(lineUse >= kLineUseGoal), busyAlone, busyLoad);
    ok = Report(name, r, static_cast<long>(o.clients) * o.commands) && ok;
    return ok && lineUse >= kLineUseGoal;
}

// On the pseudo-terminal: a lone client's added latency, then the load as a CPU figure.
bool RunPty(int protocolType, const Options& o, const emu::EmulatorProcess& emulator)
{
    const char* name = protocolType == 1 ? "protocol 2" : "classic";
    const std::string path = emulator.SlavePath();
    bool ok = true;
    std::vector<double> direct, viaTcp, viaLocal;
    {
        Server server(protocolType, path, o.baudIndex);
        auto tcp = server.Open(server.Tcp(), 0);
        auto local = server.Open("", 1);
        auto throughServer = [](halvex::THalvexClient& c) {
            return [&c](int i) {
                const std::string command = Command(0, i);
                std::int32_t code = 0;
                return AnswerFits(command,
                                  halvex::HexToData(c.SendData(kCommandTimeout, halvex::DataToHex(command), code)));
            };
        };
        // Rounds in turn, so that a spell of a busy machine falls on all three alike. The server
        // holds the device while its port is open: a client closes it after each round, and the
        // next exchange through the server opens it again.
        const int each = std::max(1, o.ptyCommands / kLoneRounds);
        int failures = 0;
        for (int round = 0; round < kLoneRounds; ++round) {
            auto append = [](std::vector<double>& to, const std::vector<double>& from) {
                to.insert(to.end(), from.begin(), from.end());
            };
            tcp->ClosePort();
            {
                DirectLine line(protocolType, path, o.baudIndex);
                append(direct, Time(each, [&](int i) { return line.Exchange(i); }, failures));
            }
            append(viaTcp, Time(each, throughServer(*tcp), failures));
            append(viaLocal, Time(each, throughServer(*local), failures));
        }
        ok = failures == 0;
    }
    const double base = Median(direct);
    const double tcpAdded = Median(viaTcp) - base;
    const double localAdded = Median(viaLocal) - base;
    const LoneClientGoal& goal = kLoneClientGoal[protocolType == 1 ? 1 : 0];
    CPrintf("%-10s pseudo-terminal, no line rate: direct device-layer exchange median %.1f us\n", name, base);
    CPrintf("%-10s   a lone client adds through TCP %.1f us (goal <= %.0f)  %s, through the local socket %.1f us "
                "(goal <= %.0f)  %s\n",
                name, tcpAdded, goal.tcpUs, Mark(tcpAdded <= goal.tcpUs), localAdded, goal.localUs,
                Mark(localAdded <= goal.localUs));
    ok = ok && tcpAdded <= goal.tcpUs && localAdded <= goal.localUs;

    LoadResult r;
    {
        Server server(protocolType, path, o.baudIndex);
        RunLoad(o.clients, o.ptyCommands, [&](int k) { return server.Open(server.Tcp(), k); }, r);
    }
    const double loadRate = static_cast<double>(r.exchanges) / r.seconds;
    CPrintf("%-10s   %d clients x %d commands: %.0f per s, the direct exchange alone %.0f per s (a figure of the "
                "CPU the processes share, no goal); latency median %.1f us, 99 %% %.1f us\n",
                name, o.clients, o.ptyCommands, loadRate, Rate(direct), Median(r.latency), Percentile(r.latency, 0.99));
    ok = Report(name, r, static_cast<long>(o.clients) * o.ptyCommands) && ok;
    return ok;
}

bool RunProtocol(int protocolType, const Options& o, const std::string& dir)
{
    emu::EmulatorProcess emulator({"--protocol", protocolType == 1 ? "2" : "classic", "--name", "load", "--baud",
                                   std::to_string(o.baudIndex), "--state-dir", dir + "/state"});
    const bool paced = RunPaced(protocolType, o, emulator);
    const bool pty = RunPty(protocolType, o, emulator);
    return paced && pty;
}

// The baud-rate index of a rate in bits per second; -1 when the device has none.
int BaudIndex(long rate)
{
    for (int index = 0; index <= 9; ++index) {
        if (common::IntToBaudRate(index) == rate)
            return index;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    const char* usage =
        "halvex-load-bench [clients [commands]] [--rate BITS] [--pty-commands N]\n"
        "  clients (1 to 64, default 16) over TCP loopback share one emulated register through the\n"
        "  server, in each protocol. First on a line paced at BITS bit/s 8N1 (default 115200; any\n"
        "  rate of the device, 2400 to 921600), each client sending its commands (default enough\n"
        "  for about 5 s): line use, the clients' exchanges per second against the device layer\n"
        "  alone on the same line, goal at least 90 %. Then on the pseudo-terminal without a line\n"
        "  rate: the latency a lone client adds through TCP and the local socket, goal no more than\n"
        "  before each port had a worker thread; and N commands a client (default 2000) as a CPU\n"
        "  figure. Exits with 1 when a check or a goal fails";
    bench::Args args(argc, argv, usage);
    Options o;
    o.clients = static_cast<int>(args.Number(0, 16, 1, 64));
    const long rate = args.OptionNumber("rate", 115200, 2400, 921600);
    o.baudIndex = BaudIndex(rate);
    if (o.baudIndex < 0) {
        std::fprintf(stderr, "%ld bit/s is not a rate of the device\nusage: %s\n", rate, usage);
        return 2;
    }
    o.rate = static_cast<int>(rate);
    // About 5 s of load on the paced line (a tenth of the exchanges carry the status's long
    // answer), and enough for each client to take the lock once.
    const long fitting = std::max(30L, 300L * rate / 115200 * 16 / o.clients);
    o.commands = static_cast<int>(args.Number(1, fitting, 1, 100000000));
    o.ptyCommands = static_cast<int>(args.OptionNumber("pty-commands", 2000, 1, 100000000));
    args.Done();
    try {
        // A folder of its own for the port map, the local socket and the register's state.
        lorvik::testing::TempFolder folder("halvex-load-bench");
        ::setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
        CPrintf("halvex-load-bench: %d clients; the paced line at %d bit/s 8N1\n", o.clients, o.rate);
        const bool classic = RunProtocol(0, o, folder.Path().string());
        const bool protocol2 = RunProtocol(1, o, folder.Path().string());
        return classic && protocol2 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "halvex-load-bench: %s\n", e.what());
        return 1;
    }
}
