// The wizard's serial search over 8 ports at once: the kkt-emulator program on one pseudo-terminal
// answering at 9600 baud, seven more pseudo-terminals that never answer. Each probe tries the
// driver's rates in order on a thread of its own, so the whole search should take about as long as
// its slowest single probe, not the sum of them.
//
//   pellingo-search-bench        prints the single-probe times, the time to "found" and the time
//                                until every probe has finished; exit code 1 when the search takes
//                                more than 10% over the slowest single probe
#include "BenchArgs.h"
#include "CPrintf.h"
#include "EmulatorProcess.h"
#include "PortMap.h"
#include "VontelSearchDevice.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using bench::CPrintf;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRegisterPort = 11;
constexpr int kPorts = 8;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Timing {
    double found = -1; // ms until a probe reported the register, -1 when none did
    double finished = 0; // ms until every probe had finished
};

// Probes the ports at once and watches their states as the search page's timer would.
Timing Search(const std::vector<int>& ports)
{
    std::vector<std::unique_ptr<pellingo::TVontelSearchDevice>> probes;
    const auto start = Clock::now();
    for (int port : ports) {
        auto probe = std::make_unique<pellingo::TVontelSearchDevice>();
        pellingo::TSearchParamsRec params;
        params.PortNumber = port;
        params.Timeout = 300;
        probe->SetParams(params);
        probe->Search();
        probes.push_back(std::move(probe));
    }
    Timing t;
    for (;;) {
        bool all = true;
        for (const auto& probe : probes) {
            const pellingo::TSearchState state = probe->GetState();
            if (state.Succeded && t.found < 0) t.found = Ms(Clock::now() - start);
            all = all && state.Finished;
        }
        if (all) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    t.finished = Ms(Clock::now() - start);
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::Args(argc, argv,
                "pellingo-search-bench\n  the serial search over 8 ports, the register on one: single-probe times,\n"
                "  the time to \"found\" and to the end; exit status 1 when the search takes more than\n"
                "  10% over the slowest single probe")
        .Done();
    char folder[] = "/tmp/pellingo-bench-XXXXXX";
    if (!::mkdtemp(folder)) return 2;
    ::setenv("XDG_CONFIG_HOME", (std::string(folder) + "/config").c_str(), 1);
    int code = 0;
    {
        emu::EmulatorProcess emulator(
            {"--baud", "2", "--com", std::to_string(kRegisterPort), "--state-dir", std::string(folder) + "/state"});
        std::vector<int> silent;
        std::vector<int> fds;
        common::PortMap map;
        for (int i = 1; i < kPorts; ++i) {
            int master = -1, slave = -1;
            char path[64] = {};
            if (::openpty(&master, &slave, path, nullptr, nullptr) != 0) return 2;
            fds.push_back(master);
            fds.push_back(slave);
            map.SetTarget(kRegisterPort + i, path);
            silent.push_back(kRegisterPort + i);
        }
        const Timing registerAlone = Search({kRegisterPort});
        const Timing silentAlone = Search({silent.front()});
        std::vector<int> all = {kRegisterPort};
        all.insert(all.end(), silent.begin(), silent.end());
        const Timing together = Search(all);
        const double slowest = std::max(registerAlone.finished, silentAlone.finished);

        CPrintf("single probe, register at 9600:   found %8.1f ms, finished %8.1f ms\n", registerAlone.found,
                registerAlone.finished);
        CPrintf("single probe, silent line:        finished %8.1f ms\n", silentAlone.finished);
        CPrintf("%d probes at once:                 found %8.1f ms, finished %8.1f ms (%.1f%% of the slowest single)\n",
                kPorts, together.found, together.finished, 100.0 * together.finished / slowest);
        if (together.found < 0 || together.finished > 1.10 * slowest) {
            CPrintf("FAILED: the probes do not run side by side\n");
            code = 1;
        }
        for (int fd : fds) ::close(fd);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return code;
}
