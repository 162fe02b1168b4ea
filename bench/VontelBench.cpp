// Calls per second of a status read through DirectLink to the virtual register kept in memory, with
// and without the journal, and the heap in use before and after a million calls (it must not grow).
// Targets: 400,000 short status reads a second, 200,000 full ones. Then the register shared on the
// disk: a short status read when nothing changed (target 100,000 a second, also while 4 processes
// print on another register); processes printing on it at once (1, 2 and 4 printing receipts under
// the port lock, 4 putting cash in without it, 2 printing beside a read of the database held open
// 15 s), their documents a second (1 process: target 4,000), the calls refused as busy and sent
// again, and the largest size of the register's log (-wal) while they print (target under 64 MiB
// for the writers without the lock, under 256 MiB beside the read) and once all have ended (under
// 1 MiB); the log's bytes a one-item receipt (target 16 KB). The exit status is 1 when a target is
// missed. Then the electronic journal's (ЭКЛЗ) reports on a register of the disk at its last
// session, 65,535 (one a day, each opened, with a receipt, and closed): each report over its last
// day or session, 30 of them and all, timed per document in its range. Target: under 20 µs a
// document in the range and under 20 ms for a report of one day or session, whatever the number of
// sessions before it. And a program's first call on that register, its open included: under 50 ms
// after the last program closed it; shown after a program on it was killed.
#include "BenchArgs.h"
#include "CPrintf.h"
#include "Journal.h"
#include "ProcStatus.h"
#include "RegisterLog.h"
#include "SharedPrinting.h"
#include "StateDirectory.h"
#include "VirtualRegister.h"
#include "Vontel.h"

#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using bench::CPrintf;

namespace {

constexpr int kCalls = 1000000;
constexpr double kShortTargetPerSecond = 400000;
constexpr double kFullTargetPerSecond = 200000;
constexpr double kSharedTargetPerSecond = 100000;
constexpr double kPrintingSeconds = 3;
constexpr double kOneProcessTargetPerSecond = 4000;
// The shared status read while this many processes print on another register.
constexpr int kLoadProcesses = 4;
constexpr double kLoadedSeconds = 4;

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

struct Result {
    double perSecond = 0;
    long long heapGrowth = 0;
    int failures = 0;
};

// kCalls calls, or as many as seconds take when seconds > 0.
Result Run(vontel::Vontel& drv, vontel::Integer (vontel::Vontel::*method)(), double seconds = 0)
{
    for (int i = 0; i < 1000; ++i) // the link, the register and the buffers settle first
        (drv.*method)();
    std::size_t before = HeapInUse();
    int failures = 0, calls = 0;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    while (seconds > 0 ? elapsed < seconds : calls < kCalls) {
        for (int i = 0; i < 1000; ++i)
            failures += (drv.*method)() != 0;
        calls += 1000;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    long long growth = static_cast<long long>(HeapInUse()) - static_cast<long long>(before);
    return {calls / elapsed, growth, failures};
}

double MiB(std::int64_t bytes)
{
    return static_cast<double>(bytes) / (1 << 20);
}

// Processes printing on a register of the disk: the documents a second, the slowest call, the calls
// refused as busy and sent again, the log's largest size while they ran and once they ended. A
// target of 0 is none.
struct PrintingRow {
    const char* name;
    int processes;
    double seconds;
    bench::PrintingKind kind;
    double minPerSecond;
    double maxLogMiB;
    bool heldRead; // a read of the bench's own held open kHeldReadSeconds beside them
};

constexpr double kHeldReadSeconds = 15;
constexpr double kEndLogMiB = 1;

bool Printing(const PrintingRow& row)
{
    const std::string database = emu::DatabaseFileName(std::string("shared-") + std::to_string(row.processes) +
                                                       (row.kind == bench::PrintingKind::CashIn ? "-cash" : "") +
                                                       (row.heldRead ? "-read" : ""));
    std::optional<bench::HeldRead> read;
    bool readTried = !row.heldRead, readHeld = !row.heldRead;
    bench::SharedPrinters printers(database, row.processes, row.seconds, row.kind);
    const bench::SharedPrintingResult r = printers.Wait([&](double seconds) {
        // Once the printers have opened the register, for kHeldReadSeconds.
        if (!readTried && seconds >= 0.5) {
            readTried = true;
            read.emplace(database);
            readHeld = read->Held();
        }
        if (read && seconds >= 0.5 + kHeldReadSeconds)
            read.reset();
    });
    const double perSecond = r.receipts / r.seconds;
    const bool met = r.ok && readHeld && perSecond >= row.minPerSecond &&
                     (row.maxLogMiB == 0 || MiB(r.largestLog) < row.maxLogMiB) && MiB(r.endLog) < kEndLogMiB;
    const auto target = [](const char* sign, double value) {
        const auto whole = static_cast<long long>(value);
        return whole == 0 ? std::string() : sign + std::to_string(whole);
    };
    CPrintf("%-30s %12.0f %8s %10.1f %8d %8.1f %6s %8.2f %4s  %s%s\n", row.name, perSecond,
            target(">=", row.minPerSecond).c_str(), r.slowestMs, r.retries, MiB(r.largestLog),
            target("<", row.maxLogMiB).c_str(), MiB(r.endLog), target("<", kEndLogMiB).c_str(), met ? "ok" : "MISSED",
            !r.ok ? "  (calls failed)" : !readHeld ? "  (the read could not be held)" : "");
    return met;
}

constexpr int kFramedReceipts = 200;
constexpr double kMaxLogBytesPerReceipt = 16 * 1024;

// The log's bytes a one-item receipt: kFramedReceipts receipts under the port lock on a new register
// of this process, their frames read by a connection of the bench's own before the register closes.
// The register's own checkpoint starts only past about 4 MB of log, so they stay in one log.
bool LogBytesPerReceipt()
{
    const std::string database = emu::DatabaseFileName("framed");
    bench::OpenSession(database); // closed again: its log emptied
    vontel::Vontel drv;
    drv.setLink(std::make_shared<vontel::DirectLink>(std::make_shared<emu::VirtualRegister>(database)));
    const bench::Printed printed =
        bench::Print(drv, bench::PrintingKind::Receipts, std::chrono::steady_clock::now() + std::chrono::hours(1), kFramedReceipts);
    int frames = 0, pageSize = 0;
    const bool read = bench::LogFrames(database, frames, pageSize);
    const double frameBytes = pageSize + 24; // a frame's header
    const double perReceipt = frames * frameBytes / kFramedReceipts;
    // The file holds every frame written since the log last started from its beginning.
    const bool oneLog = bench::LogFileBytes(database) <= 32 + frames * frameBytes;
    const bool met = printed.ok && printed.documents == kFramedReceipts && read && oneLog &&
                     perReceipt <= kMaxLogBytesPerReceipt;
    CPrintf("log bytes a receipt, %d receipts: %d frames of %d bytes, %.0f bytes a receipt  target <= %.0f  %s%s\n",
            kFramedReceipts, frames, pageSize, perReceipt, kMaxLogBytesPerReceipt, met ? "ok" : "MISSED",
            !printed.ok || !read ? "  (calls failed)" : !oneLog ? "  (the log started again meanwhile)" : "");
    return met;
}

constexpr int kJournalSessions = 0xFFFF; // the last session number a register takes
constexpr int kDocumentsPerSession = 3; // its opening, a receipt, its closing
constexpr double kJournalUsPerDocument = 20;
constexpr double kJournalSmallRangeMs = 20;
constexpr std::int64_t kDaySeconds = 24 * 3600;

double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// sessions sessions on a register of its own, one a day, the last of them today.
bool FillJournal(vontel::Vontel& drv, emu::VirtualRegister& reg, int sessions)
{
    reg.Update([sessions](emu::DeviceState& s) { s.clockOffset = -kDaySeconds * sessions; });
    for (int session = 1; session <= sessions; ++session) {
        reg.Update([](emu::DeviceState& s) { s.clockOffset += kDaySeconds; });
        const vontel::Currency price = 10000 * (session % 100 + 1);
        drv.setCheckType(1);
        drv.setQuantity(1);
        drv.setPrice(price);
        drv.setSumm1(0);
        drv.setDepartment(1);
        drv.setStringForPrinting(u"Товар");
        bool made = drv.FNOpenSession() == 0 && drv.FNOperation() == 0;
        drv.setSumm1(price);
        made = made && drv.FNCloseCheckEx() == 0 && drv.FNCloseSession() == 0;
        if (!made) {
            CPrintf("the journal's session %d could not be made: %d\n", session, drv.ResultCode());
            return false;
        }
    }
    return true;
}

// A full report over the last span days or sessions (0: all of them) through GetEKLZData's request;
// the lines it prepares are dropped again. Both sent again while the register answers busy.
bool Report(vontel::Vontel& drv, bool byDates, int span, int sessions, int& retries)
{
    drv.setReportType(true);
    const double today = std::floor(vontel::DateFromUnixTime(std::time(nullptr)).value);
    const int days = span ? span : sessions;
    drv.setFirstSessionDate(vontel::Date{today - days + 1});
    drv.setLastSessionDate(vontel::Date{today});
    drv.setFirstSessionNumber(sessions - days + 1);
    drv.setLastSessionNumber(sessions);
    const bool ok = bench::SendTaken(drv,
                                     byDates ? &vontel::Vontel::GetEKLZSessionReportInDatesRange
                                             : &vontel::Vontel::GetEKLZSessionReportInSessionsRange,
                                     retries) == 0;
    bench::SendTaken(drv, &vontel::Vontel::EKLZInterrupt, retries);
    return ok;
}

// The reports on the register of database (new), filled first.
bool JournalReports(const std::string& database, int sessions)
{
    vontel::Vontel drv;
    auto reg = std::make_shared<emu::VirtualRegister>(database);
    drv.setLink(std::make_shared<vontel::DirectLink>(reg));
    auto start = std::chrono::steady_clock::now();
    if (!FillJournal(drv, *reg, sessions))
        return false;
    const int documents = sessions * kDocumentsPerSession;
    std::error_code ec;
    CPrintf("\nelectronic journal at session %d on the disk: %d documents made in %.1f s, database %.1f MB, "
            "resident %.0f MB\n",
            sessions, documents, Ms(std::chrono::steady_clock::now() - start) / 1000,
            static_cast<double>(std::filesystem::file_size(database, ec)) / 1e6, bench::ProcStatusMb("self", "VmRSS"));
    // The register's first report reads its range through the database's index by session.
    int retries = 0;
    start = std::chrono::steady_clock::now();
    const bool reported = Report(drv, false, 1, sessions, retries);
    const double firstMs = Ms(std::chrono::steady_clock::now() - start);
    bool met = reported && firstMs < kJournalSmallRangeMs;
    CPrintf("first report since the register was opened: %.1f ms (%.2f us a document held)  target < %.0f ms  %s\n",
            firstMs, firstMs * 1000 / documents, kJournalSmallRangeMs, met ? "ok" : "MISSED");
    CPrintf("%-30s %10s %12s %12s %14s %8s\n", "full report, 7 times", "documents", "median, ms", "slowest, ms",
            "us/document", "retries");
    struct Row {
        const char* name;
        bool byDates;
        int span;
    } rows[] = {
        {"by dates, the last day", true, 1},     {"by dates, the last 30 days", true, 30},
        {"by dates, every day", true, 0},        {"by sessions, the last one", false, 1},
        {"by sessions, the last 30", false, 30}, {"by sessions, every one", false, 0},
    };
    for (const Row& row : rows) {
        std::vector<double> times;
        bool ok = true;
        retries = 0;
        for (int i = 0; i < 7; ++i) {
            start = std::chrono::steady_clock::now();
            ok = Report(drv, row.byDates, row.span, sessions, retries) && ok;
            times.push_back(Ms(std::chrono::steady_clock::now() - start));
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        const int inRange = (row.span ? std::min(row.span, sessions) : sessions) * kDocumentsPerSession;
        const double perDocument = median * 1000 / inRange;
        ok = ok && perDocument < kJournalUsPerDocument && (row.span != 1 || median < kJournalSmallRangeMs);
        CPrintf("%-30s %10d %12.3f %12.3f %14.2f %8d  %s\n", row.name, inRange, median, times.back(), perDocument,
                retries, ok ? "ok" : "MISSED");
        met = met && ok;
    }
    CPrintf("targets: under %.0f us a document in the range, under %.0f ms for one day or session\n",
            kJournalUsPerDocument, kJournalSmallRangeMs);
    return met;
}

constexpr double kFirstCallMs = 50;
constexpr int kFirstCalls = 5;

// A program's first call on the register of database: the register opened and one status read
// through a driver object, timed together; the register closed again afterwards. -1 when the call failed.
double FirstCallMs(const std::string& database)
{
    const auto start = std::chrono::steady_clock::now();
    auto reg = std::make_shared<emu::VirtualRegister>(database);
    vontel::Vontel drv;
    drv.setLink(std::make_shared<vontel::DirectLink>(reg));
    const bool ok = drv.GetShortECRStatus() == 0;
    const double ms = Ms(std::chrono::steady_clock::now() - start);
    return ok ? ms : -1;
}

// A process that opens the register of database, prints a line and is killed (SIGKILL) once that is
// committed: its log left with frames nobody has open. This process has the database closed.
bool EndUncleanly(const std::string& database)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        vontel::Vontel drv;
        drv.setLink(std::make_shared<vontel::DirectLink>(std::make_shared<emu::VirtualRegister>(database)));
        drv.setStringForPrinting(u"СТРОКА");
        const char printed = drv.PrintString() == 0 ? '1' : '0';
        if (::write(ready[1], &printed, 1) == 1)
            ::pause();
        ::_exit(1);
    }
    ::close(ready[1]);
    char printed = '0';
    const bool told = pid > 0 && ::read(ready[0], &printed, 1) == 1;
    ::close(ready[0]);
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return told && printed == '1' && bench::LogFileBytes(database) > 0;
}

// The first call of a program on the register of database, after the last program closed it (its
// log empty), several times; then once after a program on it was killed, where the whole database
// is checked (shown).
bool FirstCalls(const std::string& database)
{
    std::vector<double> times;
    for (int i = 0; i < kFirstCalls; ++i)
        times.push_back(FirstCallMs(database));
    std::sort(times.begin(), times.end());
    std::error_code ec;
    const bool met = times.front() >= 0 && times.back() < kFirstCallMs;
    CPrintf("first call of a program on it (%.1f MB), open included, %d times: best %.1f ms, slowest %.1f ms"
            "  target < %.0f ms  %s%s\n",
            static_cast<double>(std::filesystem::file_size(database, ec)) / 1e6, kFirstCalls, times.front(),
            times.back(), kFirstCallMs, met ? "ok" : "MISSED", times.front() < 0 ? "  (calls failed)" : "");
    if (!EndUncleanly(database)) {
        CPrintf("first call after an unclean end: the program to kill could not print\n");
        return false;
    }
    const std::int64_t log = bench::LogFileBytes(database);
    const double ms = FirstCallMs(database);
    CPrintf("first call after a program on it was killed (log of %.1f KB, the whole database checked): %.1f ms%s\n",
            static_cast<double>(log) / 1024, ms, ms < 0 ? "  (calls failed)" : "");
    return met && ms >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Args args(argc, argv,
                     "vontel-bench [--sessions N] [--only status|eklz]\n"
                     "  calls per second of a status read through the in-process register, with and\n"
                     "  without the journal, and the heap before and after a million calls;\n"
                     "  the register on the disk: a status read, alone and beside 4 printing processes,\n"
                     "  and processes printing on it with the size of its log; then the electronic\n"
                     "  journal's (EKLZ) reports at session N (default 65535) on the disk, and a\n"
                     "  program's first call on that register.\n"
                     "  Targets: 400000 short and 200000 full status reads a second in memory, 100000\n"
                     "  on the disk, no heap growth; 4000 receipts a second of 1 process, the log under\n"
                     "  64 MiB with 4 writers without the port lock, under 256 MiB beside a read held\n"
                     "  15 s, under 1 MiB once they end, 16 KB of log a receipt; a report under 20 us a\n"
                     "  document in its range and under 20 ms for one day or session; the first call\n"
                     "  under 50 ms, open included; exits with 1 when one is missed");
    const int sessions = static_cast<int>(args.OptionNumber("sessions", kJournalSessions, 1, kJournalSessions));
    const std::string only = args.OptionText("only") ? args.OptionText("only") : "";
    args.Done();
    if (!only.empty() && only != "status" && only != "eklz") {
        std::fprintf(stderr, "--only takes status or eklz\n");
        return 2;
    }
    // The virtual register keeps its state in a folder of its own, away from the user's.
    std::string folder = (std::filesystem::temp_directory_path() / "vontel-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    emu::SetStateDirectory(folder);
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1); // COM1 -> the virtual register
    // The driver's copies of the receipts (synced to disk one by one) go to memory where there is a
    // memory file system: the journal's reports are measured, not the disk.
    std::string data = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/vontel-bench-XXXXXX" : folder + "/data-XXXXXX";
    if (!::mkdtemp(data.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);

    struct Case {
        const char* name;
        vontel::Integer (vontel::Vontel::*method)();
        bool journal;
        double target;
    } cases[] = {
        {"GetShortECRStatus", &vontel::Vontel::GetShortECRStatus, false, kShortTargetPerSecond},
        {"GetShortECRStatus + journal", &vontel::Vontel::GetShortECRStatus, true, kShortTargetPerSecond},
        {"GetECRStatus", &vontel::Vontel::GetECRStatus, false, kFullTargetPerSecond},
        {"GetECRStatus + journal", &vontel::Vontel::GetECRStatus, true, kFullTargetPerSecond},
    };
    bool ok = true;
    if (only != "eklz") {
        // Before this process opens a register of the disk: its children open their own.
        CPrintf("%-30s %12s %8s %10s %8s %8s %6s %8s %4s\n", "processes printing on the disk", "documents/s",
                "target", "slowest, ms", "retries", "log, MiB", "target", "at end", "");
        const PrintingRow rows[] = {
            {"1 printing receipts", 1, kPrintingSeconds, bench::PrintingKind::Receipts, kOneProcessTargetPerSecond, 0, false},
            {"2 printing receipts", 2, kPrintingSeconds, bench::PrintingKind::Receipts, 0, 0, false},
            {"4 printing receipts", 4, kPrintingSeconds, bench::PrintingKind::Receipts, 0, 0, false},
            {"4 putting cash in, no lock", 4, 5, bench::PrintingKind::CashIn, 0, 64, false},
            {"2 printing, a read held 15 s", 2, kHeldReadSeconds + 2, bench::PrintingKind::Receipts, 0, 256, true},
        };
        for (const PrintingRow& row : rows)
            ok = Printing(row) && ok;
        CPrintf("targets: the log under its bound while they print, under %.0f MiB once all have ended\n", kEndLogMiB);
        ok = LogBytesPerReceipt() && ok;
        CPrintf("\n%-30s %14s %10s %16s\n", "status read via DirectLink", "calls/s", "target", "heap growth, B");
    }
    for (const Case& c : cases) {
        if (only == "eklz")
            break;
        vontel::Vontel drv;
        drv.setLink(std::make_shared<vontel::DirectLink>(std::make_shared<emu::VirtualRegister>(std::string())));
        if (c.journal)
            drv.setJournal(std::make_shared<vontel::MemoryJournal>(1024)); // bounded: a test's journal
        Result r = Run(drv, c.method);
        const bool met = r.failures == 0 && r.perSecond >= c.target && r.heapGrowth < 64 * 1024;
        CPrintf("%-30s %14.0f %10.0f %16lld  %s%s\n", c.name, r.perSecond, c.target, r.heapGrowth,
                met ? "ok" : "MISSED", r.failures ? "  (calls failed)" : "");
        ok = ok && met;
    }
    if (only != "eklz") {
        // The register on the disk that other processes share: each call a read of its database.
        // Then the same while processes print on another register, started before this process
        // opens its own again.
        for (const bool loaded : {false, true}) {
            std::optional<bench::SharedPrinters> printers;
            if (loaded) {
                printers.emplace(emu::DatabaseFileName("load"), kLoadProcesses, kLoadedSeconds + 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(500)); // they open the register
            }
            Result r;
            {
                vontel::Vontel drv; // COM1
                r = Run(drv, &vontel::Vontel::GetShortECRStatus, loaded ? kLoadedSeconds : 0);
            }
            const bool printed = !printers || printers->Wait().ok;
            const bool met = r.failures == 0 && printed && r.perSecond >= kSharedTargetPerSecond;
            const std::string name = loaded ? "  the same, beside " + std::to_string(kLoadProcesses) + " printing"
                                            : "GetShortECRStatus, on disk";
            CPrintf("%-30s %14.0f %10.0f %16lld  %s%s\n", name.c_str(),
                    r.perSecond, kSharedTargetPerSecond, r.heapGrowth, met ? "ok" : "MISSED",
                    r.failures || !printed ? "  (calls failed)" : "");
            ok = ok && met;
        }
        CPrintf("targets: the calls/s above, no heap growth over %d calls: %s\n", kCalls, ok ? "met" : "NOT met");
    }
    if (only != "status") {
        // Closed once its reports are made, then opened as programs open it.
        const std::string journal = emu::DatabaseFileName("journal");
        const bool reported = JournalReports(journal, sessions);
        const bool met = FirstCalls(journal) && reported;
        CPrintf("the journal's reports and the first calls: %s\n", met ? "met" : "NOT met");
        ok = ok && met;
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    std::filesystem::remove_all(folder, ec);
    return ok ? 0 : 1;
}
