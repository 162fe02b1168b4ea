// Calls per second of GetCurrentStatus through the add-in (loaded as the host loads it) against the
// same call on the driver's 1C class directly, both on the virtual register. With the log on each
// line is one write to the file before the call returns: the bench times those writes without the
// log (the same number of lines of the same size appended to a file beside the log before each
// direct call: a write costs more among other work than in a loop of writes alone), the part that
// belongs to the kernel, and shows the log's own work, what the log on adds beyond them. Targets:
// the add-in adds under 5 us a call, and its log's own work under 1 us; the exit status is 1 when
// one is missed.
//   pindrel-bench [calls]
#include "BenchArgs.h"
#include "CPrintf.h"
#include "HostSimulator.h"
#include "NativeApi.h"
#include "Vontel1C30.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using bench::CPrintf;

using namespace pindrel;

namespace {

// The host's memory manager, as plain as a host's would be.
class HostMemory final : public TV8MemoryManager {
public:
    bool AllocMemory(void** p, unsigned long bytes) override { return (*p = std::malloc(bytes ? bytes : 1)) != nullptr; }
    void FreeMemory(void** p) override
    {
        std::free(*p);
        *p = nullptr;
    }
};

void Release(HostMemory& mm, V8Variant& v)
{
    const uint16_t tag = v.vt & VTYPE_MASK;
    if ((tag == VTYPE_PWSTR || tag == VTYPE_PSTR || tag == VTYPE_BLOB) && v.pstrVal) {
        void* p = v.pstrVal;
        mm.FreeMemory(&p);
    }
    std::memset(static_cast<void*>(&v), 0, sizeof v);
}

V8Variant Text(std::u16string_view text)
{
    V8Variant v{};
    v.vt = VTYPE_PWSTR;
    v.pwstrVal = const_cast<WCHAR_T*>(text.data());
    v.wstrLen = static_cast<uint32_t>(text.size());
    return v;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Lines and bytes in the log file.
struct LogExtent {
    long lines = 0;
    long bytes = 0;
};

LogExtent ReadExtent(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    long lines = 0;
    for (std::size_t pos = text.find("\r\n"); pos != std::string::npos; pos = text.find("\r\n", pos + 2))
        ++lines;
    return {lines, static_cast<long>(text.size())};
}

// The lines of a call as the log writes them, without the log: `lines` appends of `bytes` each to
// a file of their own.
class Appends {
public:
    Appends(const std::filesystem::path& file, long lines, long bytes)
        : fd_(::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600)), lines_(lines),
          line_(static_cast<std::size_t>(std::max(bytes, 1L)), 'x')
    {
    }
    ~Appends()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Usable() const { return fd_ >= 0 && lines_ > 0; }
    bool Write()
    {
        bool ok = true;
        for (long i = 0; i < lines_; ++i)
            ok = ::write(fd_, line_.data(), line_.size()) == static_cast<ssize_t>(line_.size()) && ok;
        return ok;
    }

private:
    int fd_;
    long lines_;
    std::string line_;
};

// Calls per second of the driver's 1C class; with appends, each call with the appends of a logged
// call before it, so that they cost what they cost among the calls' own work.
double Direct(int calls, Appends* appends = nullptr)
{
    auto driver = vontel::CreateVontel1C30();
    vontel::Text device;
    vontel::Text out;
    if (!driver->Open(device))
        return 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
        if ((appends && !appends->Write()) || !driver->GetCurrentStatus(device, u"", out))
            return 0;
    }
    return calls / Seconds(start);
}

// Calls per second; `logged` gets what the timed calls added to the log.
double ThroughAddIn(int calls, bool logging, const std::filesystem::path& logFile, LogExtent& logged)
{
    void* library = dlopen(PINDREL34_ADDIN, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 0;
    }
    auto getClassObject = reinterpret_cast<GetClassObjectFn>(dlsym(library, "GetClassObject"));
    auto destroyObject = reinterpret_cast<DestroyObjectFn>(dlsym(library, "DestroyObject"));
    HostMemory mm;
    pindrel::test::RecordingConnection host;
    IComponentBase* object = nullptr;
    double rate = 0;
    if (getClassObject && destroyObject && getClassObject(u"Pindrel34", &object) == 1) {
        object->Init(static_cast<TV8AddInDefBase*>(&host));
        object->setMemManager(static_cast<TV8MemoryManager*>(&mm));
        if (logging) {
            // What a host does first; it also switches the log on.
            for (long i = 0; i < object->GetNMethods(); ++i) {
                void* name = const_cast<WCHAR_T*>(object->GetMethodName(i, 0));
                mm.FreeMemory(&name);
            }
        }
        V8Variant result{};
        V8Variant open[1]{};
        const long openIndex = object->FindMethod(u"Open");
        const long statusIndex = object->FindMethod(u"GetCurrentStatus");
        if (object->CallAsFunc(openIndex, &result, open, 1) && result.bVal) {
            const std::u16string device(open[0].pwstrVal, open[0].wstrLen);
            V8Variant params[3] = {Text(device), Text(u""), {}};
            const LogExtent before = ReadExtent(logFile);
            const auto start = std::chrono::steady_clock::now();
            bool ok = true;
            for (int i = 0; i < calls && ok; ++i) {
                ok = object->CallAsFunc(statusIndex, &result, params, 3) && result.bVal;
                Release(mm, params[2]);
                Release(mm, result);
            }
            rate = ok ? calls / Seconds(start) : 0;
            const LogExtent after = ReadExtent(logFile);
            logged = {after.lines - before.lines, after.bytes - before.bytes};
        }
        Release(mm, open[0]);
        Release(mm, result);
        object->Done();
        destroyObject(&object);
    }
    dlclose(library);
    return rate;
}

// Runs of each kind; the fastest counts.
constexpr int kRounds = 9;

} // namespace

int main(int argc, char** argv)
{
    bench::Args args(argc, argv,
                     "pindrel-bench [calls]\n  GetCurrentStatus through the loaded add-in against the driver's 1C class,\n"
                     "  calls per second (default 20000 calls). Targets: under 5 us added per call,\n"
                     "  the log's own work (beyond its writes) under 1 us; exits with 1 when one is missed");
    const int calls = static_cast<int>(args.Number(0, 20000, 1, 100000000));
    args.Done();
    const auto folder = std::filesystem::temp_directory_path() / ("pindrel-bench-" + std::to_string(::getpid()));
    setenv("LORVIK_EMULATOR_DIR", (folder / "state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("PINDREL_LOG_FILE", (folder / "pindrel.log").c_str(), 1);

    Direct(calls / 10 + 1); // the register's state file is made on the first run
    // Each run in turn with the ones it is compared with, the fastest of each kept, and figures
    // only from runs made together: what the machine's other work costs a run is not the add-in's,
    // and differences of small figures need it left out. The log stays on in the process once a
    // host has switched it on: the runs with the log on come last, with direct runs of their own.
    LogExtent unused, extent;
    double direct = 0, adapter = 0;
    for (int round = 0; round < kRounds; ++round) {
        direct = std::max(direct, Direct(calls));
        adapter = std::max(adapter, ThroughAddIn(calls, false, folder / "pindrel.log", unused));
    }
    double logged = ThroughAddIn(calls, true, folder / "pindrel.log", extent);
    const long linesPerCall = extent.lines / calls;
    const long lineBytes = extent.lines > 0 ? extent.bytes / extent.lines : 0;
    Appends lines(folder / "appends.log", linesPerCall, lineBytes);
    double directAgain = 0, withAppends = 0;
    for (int round = 0; round < kRounds && lines.Usable(); ++round) {
        directAgain = std::max(directAgain, Direct(calls));
        withAppends = std::max(withAppends, Direct(calls, &lines));
        if (round > 0)
            logged = std::max(logged, ThroughAddIn(calls, true, folder / "pindrel.log", unused));
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (direct <= 0 || adapter <= 0 || logged <= 0 || directAgain <= 0 || withAppends <= 0) {
        std::fprintf(stderr, "pindrel-bench: a call failed\n");
        return 1;
    }
    const auto us = [](double rate) { return 1e6 / rate; };
    constexpr double kTarget = 5;
    constexpr double kLogWorkTarget = 1;
    const double added = us(adapter) - us(direct);
    const double loggedAdded = us(logged) - us(directAgain);
    const double logOn = loggedAdded - added;
    const double appends = us(withAppends) - us(directAgain);
    const double logWork = logOn - appends;
    const bool adapterOk = added < kTarget;
    const bool logWorkOk = logWork < kLogWorkTarget;
    CPrintf("GetCurrentStatus, %d calls each, the fastest of %d runs\n", calls, kRounds);
    CPrintf("  driver's 1C class directly   %10.0f calls/s\n", direct);
    CPrintf("  through the add-in           %10.0f calls/s  (+%.2f us per call; target < %.0f us) %s\n", adapter,
            added, kTarget, adapterOk ? "ok" : "MISSED");
    CPrintf("  driver's 1C class directly   %10.0f calls/s  (again, with the runs below)\n", directAgain);
    CPrintf("  through the add-in, log on   %10.0f calls/s  (+%.2f us per call, the log on +%.2f us)\n", logged,
            loggedAdded, logOn);
    CPrintf("    its writes among the calls            %.2f us per call (%ld lines of %ld bytes, one write each)\n",
            appends, linesPerCall, lineBytes);
    CPrintf("    the log's own work beyond them        %.2f us per call (target < %.0f us) %s\n", logWork,
            kLogWorkTarget, logWorkOk ? "ok" : "MISSED");
    return adapterOk && logWorkOk ? 0 : 1;
}
