// Status exchanges with the kkt-emulator program over a pseudo-terminal, in both protocols: the
// rate, the time per exchange against the bytes on the wire, and the CPU each side spends. On a
// pseudo-terminal the line has no baud delay, so the figures are the software's own cost. Target:
// a status exchange (command 11) under 60 us of CPU for both ends together, in each protocol; the
// exit status is 1 when it is missed.
//
//   serial-bench [exchanges]      (default 10000 per row)
#include "BenchArgs.h"
#include "CPrintf.h"
#include "ComPort.h"
#include "EmulatorProcess.h"
#include "PrinterProtocolFactory.h"
#include "SerialLink.h"
#include "Vontel.h"
#include "Wire.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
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

// User and system time of another process, from /proc (clock-tick resolution).
double ChildCpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields after the name start at 3 (state); utime and stime are 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::strtoull(field.c_str(), nullptr, 10);
        if (i == 15)
            stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

struct Figures {
    int exchanges = 0;
    double seconds = 0, hostCpu = 0, deviceCpu = 0;
    double wireBytes = 0; // per exchange; 0 when not counted
    int failures = 0;
};

constexpr double kTargetStatusCpuUs = 60;
bool gTargetMissed = false;
// CPU of one way across the pseudo-terminal with nothing else to do (half the echo row): the
// machine's own cost, which every message of a protocol pays once.
double gTransferCpuUs = 0;

void Print(const char* protocol, const char* what, const Figures& f)
{
    const double n = f.exchanges;
    const double us = f.seconds / n * 1e6;
    CPrintf("%-10s %-38s %6d %9.0f %8.1f %8.0f %9.1f %9.1f %9.1f %s\n", protocol, what, f.exchanges, n / f.seconds,
            us, f.wireBytes, f.hostCpu / n * 1e6, f.deviceCpu / n * 1e6, (f.hostCpu + f.deviceCpu) / n * 1e6,
            f.failures ? "FAILURES" : "");
}

template <class Exchange>
Figures Measure(pid_t device, int count, Exchange&& exchange)
{
    for (int i = 0; i < kWarmUp; ++i) // warm up: first synchronisation, caches, state file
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

// The floor the kernel sets: one byte there and back over a pseudo-terminal, to a child that only
// echoes it.
void RunBareRoundTrip(int count)
{
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return;
    termios t {};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(slave);
        char c;
        for (;;) {
            pollfd p {master, POLLIN, 0};
            ::poll(&p, 1, -1);
            if (::read(master, &c, 1) != 1 || ::write(master, &c, 1) != 1)
                ::_exit(0);
        }
    }
    ::close(master);
    ::fcntl(slave, F_SETFL, O_NONBLOCK);
    auto exchange = [&] {
        char c = 0x05;
        if (::write(slave, &c, 1) != 1)
            return false;
        for (;;) {
            if (::read(slave, &c, 1) == 1)
                return true;
            pollfd p {slave, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0)
                return false;
        }
    };
    Figures f = Measure(child, count, exchange);
    f.wireBytes = 2;
    Print("pty", "1 byte there and back (echo child)", f);
    gTransferCpuUs = (f.hostCpu + f.deviceCpu) / f.exchanges * 1e6 / 2;
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    ::close(slave);
}

// One protocol: the device commands the server sends and a driver member call, through the
// server's device layer; then the driver object's own status call over its serial link.
void RunProtocol(int protocolType, int count, const std::string& stateDir)
{
    const char* name = protocolType == 1 ? "protocol 2" : "classic";
    emu::EmulatorProcess emulator({"--protocol", protocolType == 1 ? "2" : "classic", "--name", "bench",
                                   "--state-dir", stateDir});
    {
        halvex::TConnectionParams params;
        params.ProtocolType = protocolType;
        params.BaudRate = 6;
        params.Timeout = 1000;
        auto com = std::make_shared<halvex::TComPort>(params, emulator.SlavePath());
        auto port = std::make_shared<CountingPort>(com);
        auto protocol = halvex::GetProtocolFactory(protocolType).Instance(port, params);
        port->Open();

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
            {"status 11 (the server's own)", std::string("\x11\x1E\x00\x00\x00", 5)},
        };
        for (const Row& row : rows) {
            halvex::TCommandRec rec;
            rec.Timeout = 10000;
            auto exchange = [&] {
                rec.Command = row.command;
                try {
                    protocol->Send(rec);
                } catch (const std::exception&) {
                    return false;
                }
                return rec.Answer.size() >= 2 && rec.Answer[1] == 0;
            };
            Figures f = Measure(emulator.Pid(), count, exchange);
            f.wireBytes = static_cast<double>(port->bytes) / (count + kWarmUp);
            port->bytes = 0;
            Print(name, row.what, f);
            if (row.command[0] == '\x11') {
                const double cpu = (f.hostCpu + f.deviceCpu) / f.exchanges * 1e6;
                // Classic: ENQ, NAK, the command, ACK with the answer, ACK. Protocol 2: request, answer.
                const int messages = protocolType == 1 ? 2 : 5;
                CPrintf("%-10s   (status: %.1f us of CPU, target < %.0f us)  %s\n", "", cpu, kTargetStatusCpuUs,
                        cpu < kTargetStatusCpuUs ? "ok" : "MISSED");
                CPrintf("%-10s   (%d messages on the line; the echo row's %.1f us a message makes %.1f us)\n", "",
                        messages, gTransferCpuUs, messages * gTransferCpuUs);
                gTargetMissed = gTargetMissed || cpu >= kTargetStatusCpuUs || f.failures != 0;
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
                     "serial-bench [exchanges]\n  status exchanges with the emulator program over a pseudo-terminal in both\n"
                     "  protocols (default 10000 per row). Target: a status exchange under 60 us of\n"
                     "  CPU for both ends together; exits with 1 when it is missed");
    const int count = static_cast<int>(args.Number(0, 10000, 1, 100000000));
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
    } catch (const std::exception& e) {
        std::fprintf(stderr, "serial-bench: %s\n", e.what());
        rc = 1;
    }
    std::filesystem::remove_all(dir);
    CPrintf("bytes: on the wire per exchange, both directions, handshakes included; CPU: per exchange,\n"
            "host = this process, device = the emulator program.\n");
    return rc != 0 || gTargetMissed ? 1 : 0;
}
