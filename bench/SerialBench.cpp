// Status exchanges with the kkt-emulator program over a pseudo-terminal, in both protocols: the
// rate, the time per exchange against the bytes on the wire, and the CPU each side spends. On a
// pseudo-terminal the line has no baud delay, so the figures are the software's own cost.
//
// The machine's own price of a message is the echo row: one byte there and back to a child that
// only echoes it, no code of ours. A classic status exchange is five messages (ENQ, NAK, the
// command, ACK with the answer, ACK), so its floor is five of those. Goal: a classic status
// exchange (command 11) within 10 % of its floor, the median of rounds that measure the two in
// turn, so that a busy spell of the machine falls on both alike; a protocol 2 status exchange
// under 60 us of CPU for both ends together. The exit status is 1 when one is missed.
//
//   serial-bench [exchanges] [--rounds N]   (default 10000 per row, 7 rounds)
#include "BenchArgs.h"
#include "CPrintf.h"
#include "ComPort.h"
#include "EmulatorProcess.h"
#include "PrinterProtocolFactory.h"
#include "SerialLink.h"
#include "Vontel.h"
#include "Wire.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using bench::CPrintf;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWarmUp = 200;

// Counts the bytes that cross the line.
class CountingPort : public halvex::ISerialPort {
public:
    explicit CountingPort(std::shared_ptr<halvex::ISerialPort> inner) : inner_(std::move(inner)) {}
    void Open() override { inner_->Open(); }
    void Close() override { inner_->Close(); }
    void Purge() override { inner_->Purge(); }
    void Write(std::string_view data) override
    {
        inner_->Write(data);
        bytes += data.size();
    }
    void SetCmdTimeout(std::uint32_t value) override { inner_->SetCmdTimeout(value); }
    bool GetOpened() const override { return inner_->GetOpened(); }
    std::string Read(std::uint32_t count) override
    {
        std::string s = inner_->Read(count);
        bytes += s.size();
        return s;
    }
    bool ReadChar(char& c) override { return Count(inner_->ReadChar(c)); }
    bool ReadChar2(char& c) override { return Count(inner_->ReadChar2(c)); }

    std::uint64_t bytes = 0;

private:
    bool Count(bool got)
    {
        bytes += got ? 1 : 0;
        return got;
    }
    std::shared_ptr<halvex::ISerialPort> inner_;
};

double ProcessCpuSeconds()
{
    rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU time of another process, all its threads, from /proc (nanosecond resolution: the clock
// ticks of /proc/<pid>/stat would blur a few microseconds an exchange).
double ChildCpuSeconds(pid_t pid)
{
    double seconds = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (in >> ns)
            seconds += static_cast<double>(ns) / 1e9;
    }
    return seconds;
}

struct Figures {
    int exchanges = 0;
    double seconds = 0, hostCpu = 0, deviceCpu = 0;
    double wireBytes = 0; // per exchange; 0 when not counted
    int failures = 0;
};

// Protocol 2's status exchange, CPU of both ends.
constexpr double kTargetStatus2CpuUs = 60;
// The classic status exchange against its floor of five messages at the echo row's price.
constexpr double kTargetClassicOverFloor = 1.10;
constexpr int kClassicMessages = 5;
bool gTargetMissed = false;
// CPU of one way across the pseudo-terminal with nothing else to do (half the echo row): the
// machine's own cost, which every message of a protocol pays once.
double gTransferCpuUs = 0;
const std::string kStatusCommand("\x11\x1E\x00\x00\x00", 5);

double CpuUs(const Figures& f)
{
    return (f.hostCpu + f.deviceCpu) / f.exchanges * 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void Print(const char* protocol, const char* what, const Figures& f)
{
    const double n = f.exchanges;
    const double us = f.seconds / n * 1e6;
    CPrintf("%-10s %-38s %6d %9.0f %8.1f %8.0f %9.1f %9.1f %9.1f %s\n", protocol, what, f.exchanges, n / f.seconds,
                us, f.wireBytes, f.hostCpu / n * 1e6, f.deviceCpu / n * 1e6, (f.hostCpu + f.deviceCpu) / n * 1e6,
                f.failures ? "FAILURES" : "");
}

template <class Exchange>
Figures Measure(pid_t device, int count, Exchange&& exchange, int warmUp = kWarmUp)
{
    for (int i = 0; i < warmUp; ++i) // warm up: first synchronisation, caches, state file
        exchange();
    Figures f;
    f.exchanges = count;
    const double host0 = ProcessCpuSeconds(), device0 = ChildCpuSeconds(device);
    const auto t0 = Clock::now();
    for (int i = 0; i < count; ++i)
        f.failures += exchange() ? 0 : 1;
    f.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    f.hostCpu = ProcessCpuSeconds() - host0;
    f.deviceCpu = ChildCpuSeconds(device) - device0;
    return f;
}

// The floor the kernel sets: a child on a pseudo-terminal that only echoes each byte it reads.
class EchoChild {
public:
    EchoChild()
    {
        int master = -1;
        if (::openpty(&master, &slave_, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        termios t {};
        ::tcgetattr(slave_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(slave_);
            char c;
            for (;;) {
                pollfd p {master, POLLIN, 0};
                ::poll(&p, 1, -1);
                if (::read(master, &c, 1) != 1 || ::write(master, &c, 1) != 1)
                    ::_exit(0);
            }
        }
        ::close(master);
        ::fcntl(slave_, F_SETFL, O_NONBLOCK);
    }
    ~EchoChild()
    {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        ::close(slave_);
    }
    EchoChild(const EchoChild&) = delete;
    EchoChild& operator=(const EchoChild&) = delete;

    pid_t Pid() const { return pid_; }
    // One byte there and back.
    bool Exchange()
    {
        char c = 0x05;
        if (::write(slave_, &c, 1) != 1)
            return false;
        for (;;) {
            if (::read(slave_, &c, 1) == 1)
                return true;
            pollfd p {slave_, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0)
                return false;
        }
    }

private:
    int slave_ = -1;
    pid_t pid_ = -1;
};

void RunBareRoundTrip(int count)
{
    EchoChild echo;
    Figures f = Measure(echo.Pid(), count, [&] { return echo.Exchange(); });
    f.wireBytes = 2;
    Print("pty", "1 byte there and back (echo child)", f);
    gTransferCpuUs = CpuUs(f) / 2;
}

// The server's device layer on the emulator's line, in one protocol.
class DeviceLayer {
public:
    DeviceLayer(int protocolType, const std::string& path)
    {
        params_.ProtocolType = protocolType;
        params_.BaudRate = 6;
        params_.Timeout = 1000;
        port = std::make_shared<CountingPort>(std::make_shared<halvex::TComPort>(params_, path));
        protocol_ = halvex::GetProtocolFactory(protocolType).Instance(port, params_);
        port->Open();
    }
    // One exchange; true when the device answered without an error.
    bool Exchange(const std::string& command)
    {
        rec_.Timeout = 10000;
        rec_.Command = command;
        try {
            protocol_->Send(rec_);
        } catch (const std::exception&) {
            return false;
        }
        return rec_.Answer.size() >= 2 && rec_.Answer[1] == 0;
    }

    std::shared_ptr<CountingPort> port;

private:
    halvex::TConnectionParams params_;
    std::shared_ptr<halvex::IPrinterProtocol> protocol_;
    halvex::TCommandRec rec_;
};

// The classic status exchange and the echo row in turn, in short blocks, round after round, so
// that a busy spell of the machine falls on both alike: the goal holds for the median of the
// rounds' ratios.
void RunClassicFloor(int rounds, int count, const std::string& stateDir)
{
    constexpr int kBlocks = 10;
    EchoChild echo;
    emu::EmulatorProcess emulator({"--protocol", "classic", "--name", "floor", "--state-dir", stateDir});
    DeviceLayer classic(0, emulator.SlavePath());
    auto echoOnce = [&] { return echo.Exchange(); };
    auto statusOnce = [&] { return classic.Exchange(kStatusCommand); };
    for (int i = 0; i < kWarmUp; ++i) {
        echoOnce();
        statusOnce();
    }
    auto add = [](Figures& to, const Figures& from) {
        to.exchanges += from.exchanges;
        to.hostCpu += from.hostCpu;
        to.deviceCpu += from.deviceCpu;
        to.failures += from.failures;
    };
    std::vector<double> status, floor, ratio;
    int failures = 0;
    const int block = std::max(1, count / kBlocks);
    for (int round = 0; round < rounds; ++round) {
        Figures e, f;
        for (int b = 0; b < kBlocks; ++b) {
            add(e, Measure(echo.Pid(), block, echoOnce, 0));
            add(f, Measure(emulator.Pid(), block, statusOnce, 0));
        }
        failures += e.failures + f.failures;
        status.push_back(CpuUs(f));
        floor.push_back(kClassicMessages * CpuUs(e) / 2);
        ratio.push_back(status.back() / floor.back());
    }
    auto figures = [](const std::vector<double>& v, const char* format) {
        std::string text;
        char buffer[64];
        for (double x : {*std::min_element(v.begin(), v.end()), Median(v), *std::max_element(v.begin(), v.end())}) {
            std::snprintf(buffer, sizeof buffer, format, x);
            text += (text.empty() ? "" : " / ") + std::string(buffer);
        }
        return text;
    };
    const double r = Median(ratio);
    CPrintf("classic status 11 against its floor, %d rounds in turn with the echo row (min / median / max):\n",
                rounds);
    CPrintf("%-10s   status %s us of CPU; floor (%d messages at the echo row's price) %s us\n", "",
                figures(status, "%.1f").c_str(), kClassicMessages, figures(floor, "%.1f").c_str());
    CPrintf("%-10s   status over floor %s; goal: median within %.0f %% of the floor  %s%s\n", "",
                figures(ratio, "%.2f").c_str(), (kTargetClassicOverFloor - 1) * 100,
                r <= kTargetClassicOverFloor ? "ok" : "MISSED", failures ? "  FAILURES" : "");
    gTargetMissed = gTargetMissed || r > kTargetClassicOverFloor || failures != 0;
}

// One protocol: the device commands the server sends and a driver member call, through the
// server's device layer; then the driver object's own status call over its serial link.
void RunProtocol(int protocolType, int count, const std::string& stateDir)
{
    const char* name = protocolType == 1 ? "protocol 2" : "classic";
    emu::EmulatorProcess emulator({"--protocol", protocolType == 1 ? "2" : "classic", "--name", "bench",
                                   "--state-dir", stateDir});
    {
        DeviceLayer layer(protocolType, emulator.SlavePath());
        auto& port = layer.port;
        if (protocolType == 0) {
            // The emulator's own floor: ENQ answered with NAK, one wake-up each side.
            auto enq = [&] {
                char c = 0;
                port->Write(std::string_view("\x05", 1));
                return port->ReadChar(c) && c == '\x15';
            };
            Figures f = Measure(emulator.Pid(), count, enq);
            f.wireBytes = 2;
            port->bytes = 0;
            Print(name, "ENQ answered with NAK", f);
        }

        struct Row {
            const char* what;
            std::string command;
        } rows[] = {
            {"device type FC", std::string(1, '\xFC')},
            {"status 11 (the server's own)", kStatusCommand},
        };
        for (const Row& row : rows) {
            Figures f = Measure(emulator.Pid(), count, [&] { return layer.Exchange(row.command); });
            f.wireBytes = static_cast<double>(port->bytes) / (count + kWarmUp);
            port->bytes = 0;
            Print(name, row.what, f);
            gTargetMissed = gTargetMissed || f.failures != 0;
            if (row.command != kStatusCommand)
                continue;
            // Classic: ENQ, NAK, the command, ACK with the answer, ACK. Protocol 2: request, answer.
            const int messages = protocolType == 1 ? 2 : kClassicMessages;
            CPrintf("%-10s   (%d messages on the line; the echo row's %.1f us a message makes %.1f us)\n", "",
                        messages, gTransferCpuUs, messages * gTransferCpuUs);
            if (protocolType == 1) {
                const double cpu = CpuUs(f);
                CPrintf("%-10s   (status: %.1f us of CPU, target < %.0f us)  %s\n", "", cpu, kTargetStatus2CpuUs,
                            cpu < kTargetStatus2CpuUs ? "ok" : "MISSED");
                gTargetMissed = gTargetMissed || cpu >= kTargetStatus2CpuUs;
            }
        }
    }

    // The driver's status call over its serial link: the member call alone, then the whole call
    // with the driver object's properties.
    vontel::SerialLink::Settings settings;
    settings.protocolType = protocolType;
    settings.timeout = 1000;
    std::shared_ptr<CountingPort> counter;
    auto link = std::make_shared<vontel::SerialLink>(settings, [&](halvex::TConnectionParams& params) {
        counter = std::make_shared<CountingPort>(std::make_shared<halvex::TComPort>(params, emulator.SlavePath()));
        return counter;
    });
    vontel::Request status;
    status.method = vontel::MethodId::GetECRStatus;
    status.password = 30;
    std::string request, answer;
    vontel::EncodeRequest(status, request);
    Figures call = Measure(emulator.Pid(), count, [&] { return link->Exchange(request, answer) == 0; });
    call.wireBytes = static_cast<double>(counter->bytes) / (count + kWarmUp);
    Print(name, "GetECRStatus member call (SerialLink)", call);
    CPrintf("%-10s   (request %zu bytes, answer %zu bytes)\n", "", request.size(), answer.size());

    counter->bytes = 0;
    vontel::Vontel drv;
    drv.setLink(link);
    Figures f = Measure(emulator.Pid(), count, [&] { return drv.GetECRStatus() == 0; });
    f.wireBytes = static_cast<double>(counter->bytes) / (count + kWarmUp);
    Print(name, "driver object GetECRStatus", f);
}

} // namespace

int main(int argc, char** argv)
{
    bench::Args args(argc, argv,
                     "serial-bench [exchanges] [--rounds N]\n  status exchanges with the emulator program over a "
                     "pseudo-terminal in both\n  protocols (default 10000 per row). Goals: a classic status exchange "
                     "within 10 %\n  of its floor, five messages at the price of the echo row (the median of N rounds\n"
                     "  that measure the two in turn, default 7); a protocol 2 status exchange under\n  60 us of CPU "
                     "for both ends together. Exits with 1 when one is missed");
    const int count = static_cast<int>(args.Number(0, 10000, 1, 100000000));
    const int rounds = static_cast<int>(args.OptionNumber("rounds", 7, 1, 1000));
    args.Done();
    std::string dir = (std::filesystem::temp_directory_path() / "serial-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    CPrintf("%-10s %-38s %6s %9s %8s %8s %9s %9s %9s\n", "protocol", "exchange", "count", "per s", "us each",
                "bytes", "host us", "device us", "CPU us");
    int rc = 0;
    try {
        RunBareRoundTrip(count);
        RunProtocol(0, count, dir);
        RunProtocol(1, count, dir);
        RunClassicFloor(rounds, count, dir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "serial-bench: %s\n", e.what());
        rc = 1;
    }
    std::filesystem::remove_all(dir);
    CPrintf("bytes: on the wire per exchange, both directions, handshakes included; CPU: per exchange,\n"
                "host = this process, device = the emulator program.\n");
    return rc != 0 || gTargetMissed ? 1 : 0;
}
