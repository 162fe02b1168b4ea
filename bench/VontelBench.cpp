// Calls per second of a status read through DirectLink to the virtual register kept in memory, with
// and without the journal, and the heap in use before and after a million calls (it must not grow).
// Targets: 400,000 short status reads a second, 200,000 full ones. Then the register shared on the
// disk: a short status read when nothing changed (target 100,000 a second), and the receipts a second
// of 1, 2 and 4 processes printing on it at once (shown). The exit status is 1 when a target is missed.
// Then the electronic journal's (ЭКЛЗ) reports on a register at its last session, 65,535 (one a day, each
// opened, with a receipt, and closed): each report over its last day or session, 30 of them and
// all, timed per document in its range. Target: under 20 µs a document in the range and under
// 20 ms for a report of one day or session, whatever the number of sessions before it.
#include "BenchArgs.h"
#include "CPrintf.h"
#include "Journal.h"
#include "ProcStatus.h"
#include "SharedPrinting.h"
#include "StateDirectory.h"
#include "VirtualRegister.h"
#include "Vontel.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using bench::CPrintf;

namespace {

constexpr int kCalls = 1000000;
constexpr double kShortTargetPerSecond = 400000;
constexpr double kFullTargetPerSecond = 200000;
constexpr double kSharedTargetPerSecond = 100000;
constexpr double kPrintingSeconds = 3;

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

struct Result {
    double perSecond;
    long long heapGrowth;
    int failures;
};

Result Run(vontel::Vontel& drv, vontel::Integer (vontel::Vontel::*method)())
{
    for (int i = 0; i < 1000; ++i) // the link, the register and the buffers settle first
        (drv.*method)();
    std::size_t before = HeapInUse();
    int failures = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i)
        failures += (drv.*method)() != 0;
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long long growth = static_cast<long long>(HeapInUse()) - static_cast<long long>(before);
    return {kCalls / seconds, growth, failures};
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
// the lines it prepares are dropped again.
bool Report(vontel::Vontel& drv, bool byDates, int span, int sessions)
{
    drv.setReportType(true);
    const double today = std::floor(vontel::DateFromUnixTime(std::time(nullptr)).value);
    const int days = span ? span : sessions;
    drv.setFirstSessionDate(vontel::Date{today - days + 1});
    drv.setLastSessionDate(vontel::Date{today});
    drv.setFirstSessionNumber(sessions - days + 1);
    drv.setLastSessionNumber(sessions);
    const bool ok = (byDates ? drv.GetEKLZSessionReportInDatesRange() : drv.GetEKLZSessionReportInSessionsRange()) == 0;
    drv.EKLZInterrupt();
    return ok;
}

bool JournalReports(int sessions)
{
    vontel::Vontel drv;
    auto reg = std::make_shared<emu::VirtualRegister>(std::string()); // in memory: the reports, not the disk
    drv.setLink(std::make_shared<vontel::DirectLink>(reg));
    auto start = std::chrono::steady_clock::now();
    if (!FillJournal(drv, *reg, sessions))
        return false;
    const int documents = sessions * kDocumentsPerSession;
    CPrintf("\nelectronic journal at session %d: %d documents made in %.1f s, resident %.0f MB\n", sessions,
            documents, Ms(std::chrono::steady_clock::now() - start) / 1000, bench::ProcStatusMb("self", "VmRSS"));
    // The register's first report reads its range through the database's index by session.
    start = std::chrono::steady_clock::now();
    const bool reported = Report(drv, false, 1, sessions);
    const double firstMs = Ms(std::chrono::steady_clock::now() - start);
    bool met = reported && firstMs < kJournalSmallRangeMs;
    CPrintf("first report since the register was opened: %.1f ms (%.2f us a document held)  target < %.0f ms  %s\n",
            firstMs, firstMs * 1000 / documents, kJournalSmallRangeMs, met ? "ok" : "MISSED");
    CPrintf("%-30s %10s %12s %12s %14s\n", "full report, 7 times", "documents", "median, ms", "slowest, ms",
            "us/document");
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
        for (int i = 0; i < 7; ++i) {
            start = std::chrono::steady_clock::now();
            ok = Report(drv, row.byDates, row.span, sessions) && ok;
            times.push_back(Ms(std::chrono::steady_clock::now() - start));
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        const int inRange = (row.span ? std::min(row.span, sessions) : sessions) * kDocumentsPerSession;
        const double perDocument = median * 1000 / inRange;
        ok = ok && perDocument < kJournalUsPerDocument && (row.span != 1 || median < kJournalSmallRangeMs);
        CPrintf("%-30s %10d %12.3f %12.3f %14.2f  %s\n", row.name, inRange, median, times.back(), perDocument,
                ok ? "ok" : "MISSED");
        met = met && ok;
    }
    CPrintf("targets: under %.0f us a document in the range, under %.0f ms for one day or session\n",
            kJournalUsPerDocument, kJournalSmallRangeMs);
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Args args(argc, argv,
                     "vontel-bench [--sessions N] [--only status|eklz]\n"
                     "  calls per second of a status read through the in-process register, with and\n"
                     "  without the journal, and the heap before and after a million calls;\n"
                     "  then the electronic journal's (EKLZ) reports at session N (default 65535).\n"
                     "  Targets: 400000 short and 200000 full status reads a second, no heap growth;\n"
                     "  a report under 20 us a document in its range and under 20 ms for one day or\n"
                     "  session; exits with 1 when one is missed");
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
        // Before this process opens the register of the disk: its children open their own.
        CPrintf("%-30s %14s %10s %16s\n", "processes printing on the disk", "receipts/s", "", "slowest call, ms");
        for (int processes : {1, 2, 4}) {
            const bench::SharedPrintingResult r =
                bench::SharedPrinting(emu::DatabaseFileName("shared"), processes, kPrintingSeconds);
            CPrintf("%-30d %14.0f %10s %16.1f  %s\n", processes, r.receipts / r.seconds, "", r.slowestMs,
                    r.ok ? "" : "(calls failed)");
            ok = ok && r.ok;
        }
        CPrintf("%-30s %14s %10s %16s\n", "status read via DirectLink", "calls/s", "target", "heap growth, B");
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
        vontel::Vontel drv; // COM1
        Result r = Run(drv, &vontel::Vontel::GetShortECRStatus);
        const bool met = r.failures == 0 && r.perSecond >= kSharedTargetPerSecond;
        CPrintf("%-30s %14.0f %10.0f %16lld  %s%s\n", "GetShortECRStatus, on disk", r.perSecond, kSharedTargetPerSecond,
                r.heapGrowth, met ? "ok" : "MISSED", r.failures ? "  (calls failed)" : "");
        ok = ok && met;
        CPrintf("targets: the calls/s above, no heap growth over %d calls: %s\n", kCalls, ok ? "met" : "NOT met");
    }
    if (only != "status") {
        const bool met = JournalReports(sessions);
        CPrintf("the journal's reports: %s\n", met ? "met" : "NOT met");
        ok = ok && met;
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    std::filesystem::remove_all(folder, ec);
    return ok ? 0 : 1;
}
