// Calls per second of GetCurrentStatus through the add-in (loaded as the host loads it) against the
// same call on the driver's 1C class directly, both on the virtual register. Targets: the add-in adds
// under 5 us a call, and under 3 us with its log on; the exit status is 1 when one is missed. With
// the log on each line is one write to the file before the call returns: the bench also times those
// writes alone (the same number of lines of the same size appended to a file beside the log), the
// part of the figure that belongs to the kernel.
//   pindrel-bench [calls]
#include "BenchArgs.h"
#include "CPrintf.h"
#include "HostSimulator.h"
#include "NativeApi.h"
#include "Vontel1C30.h"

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

// What the log's lines of a call cost the kernel alone: `lines` appends of `bytes` each, per call.
double AppendsPerCall(const std::filesystem::path& file, int calls, long lines, long bytes)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || lines <= 0)
        return 0;
    const std::string line(static_cast<std::size_t>(bytes), 'x');
    bool ok = true;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < calls * lines; ++i)
        ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ok;
    const double perCall = Seconds(start) * 1e6 / calls;
    ::close(fd);
    return ok ? perCall : 0;
}

double Direct(int calls)
{
    auto driver = vontel::CreateVontel1C30();
    vontel::Text device;
    vontel::Text out;
    if (!driver->Open(device))
        return 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
        if (!driver->GetCurrentStatus(device, u"", out))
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

} // namespace

int main(int argc, char** argv)
{
    bench::Args args(argc, argv,
                     "pindrel-bench [calls]\n  GetCurrentStatus through the loaded add-in against the driver's 1C class,\n"
                     "  calls per second (default 20000 calls). Targets: under 5 us added per call,\n"
                     "  under 3 us with the log on; exits with 1 when one is missed");
    const int calls = static_cast<int>(args.Number(0, 20000, 1, 100000000));
    args.Done();
    const auto folder = std::filesystem::temp_directory_path() / ("pindrel-bench-" + std::to_string(::getpid()));
    setenv("LORVIK_EMULATOR_DIR", (folder / "state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("PINDREL_LOG_FILE", (folder / "pindrel.log").c_str(), 1);

    Direct(calls / 10 + 1); // the register's state file is made on the first run
    const double direct = Direct(calls);
    LogExtent unused, extent;
    const double adapter = ThroughAddIn(calls, false, folder / "pindrel.log", unused);
    const double logged = ThroughAddIn(calls, true, folder / "pindrel.log", extent);
    const long lineBytes = extent.lines > 0 ? extent.bytes / extent.lines : 0;
    const double appends = AppendsPerCall(folder / "appends.log", calls, extent.lines / calls, lineBytes);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (direct <= 0 || adapter <= 0 || logged <= 0 || appends <= 0) {
        std::fprintf(stderr, "pindrel-bench: a call failed\n");
        return 1;
    }
    auto overhead = [direct](double rate) { return (1e6 / rate) - (1e6 / direct); };
    constexpr double kTarget = 5;
    constexpr double kLoggedTarget = 3;
    const bool adapterOk = overhead(adapter) < kTarget;
    const bool loggedOk = overhead(logged) < kLoggedTarget;
    CPrintf("GetCurrentStatus, %d calls each\n", calls);
    CPrintf("  driver's 1C class directly   %10.0f calls/s\n", direct);
    CPrintf("  through the add-in           %10.0f calls/s  (+%.2f us per call; target < %.0f us) %s\n", adapter,
            overhead(adapter), kTarget, adapterOk ? "ok" : "MISSED");
    CPrintf("  through the add-in, log on   %10.0f calls/s  (+%.2f us per call; target < %.0f us) %s\n", logged,
            overhead(logged), kLoggedTarget, loggedOk ? "ok" : "MISSED");
    CPrintf("    of which the appends alone            %.2f us per call (%ld lines of %ld bytes, one write each)\n",
            appends, extent.lines / calls, lineBytes);
    return adapterOk && loggedOk ? 0 : 1;
}
