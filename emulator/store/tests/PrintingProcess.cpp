// The other process of the tests of a register shared by processes: a program on the computer's COM1,
// which leads to the in-process virtual register of the state folder.
//
//   emu_printing_process <state folder> print <receipts>
//     Receipts of one item of 10.00 paid in cash, each under the port lock as a cashier's program
//     prints them: a receipt someone left open is cancelled first. The document number of each
//     receipt answered 0 is written to standard output, one a line, before the next begins; a
//     call answered that the register is busy (-6) is sent again, as a cashier would; a receipt
//     answered otherwise ends the program with "error <method> <code>" and exit status 1.
//   emu_printing_process <state folder> cash <seconds>
//     Cash put in, 1.00 at a time, without the port lock (each is a document of one command), the
//     document numbers written as print writes them; ends by itself after the seconds.
//   emu_printing_process <state folder> call <step>...
//     Runs the steps one after another, then each line of its standard input as one more step, and
//     keeps its driver object (and what it holds) until that input ends. A step is a method, which
//     writes "<method> <code>", "<property>=<value>", which sets it, or "?<property>", which writes
//     "<property> <value>".
//   emu_printing_process <state folder> journal <session> <readings>
//     Reads the session's control tape again and again as the journal pages do (GetEKLZJournal,
//     GetEKLZData until 169, EKLZInterrupt) and writes each reading as one line: "169" and the lines
//     read, or "<code> <description>" for a reading ended otherwise; each field after a tab.
//   emu_printing_process <database> hold
//     Begins a change of the register's database, writes "held" and stops itself inside it.
//   emu_printing_process <database> read
//     Begins a read of the register's database, writes "reading" and stops itself inside it.
// What the register reports is written as "report <its first line>". LORVIK_TEST_MAX_LOG_BYTES sets
// the bound of the register's log.
#include "RegisterReports.h"
#include "RegisterStore.h"
#include "StateDirectory.h"
#include "Vontel.h"

#include <sqlite3.h>

#include <charconv>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

void Put(const std::string& line)
{
    std::string_view rest(line);
    while (!rest.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
        if (n <= 0)
            std::exit(2);
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

constexpr vontel::Integer kPortLocked = -18;
constexpr vontel::Integer kBusy = -6;
constexpr vontel::Integer kReceiptMode = 8;

int Fail(const char* method, vontel::Integer code)
{
    Put(std::string("error ") + method + " " + std::to_string(code) + "\n");
    return 1;
}

// A call refused whole because the register is busy is sent again.
template <class Method>
vontel::Integer UntilNotBusy(Method method)
{
    vontel::Integer code = 0;
    while ((code = method()) == kBusy)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return code;
}

int Print(int receipts)
{
    vontel::Vontel drv;
    for (int i = 0; i < receipts; ++i) {
        vontel::Integer code = 0;
        while ((code = UntilNotBusy([&] { return drv.LockPort(); })) == kPortLocked)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (code != 0)
            return Fail("LockPort", code);
        if ((code = UntilNotBusy([&] { return drv.GetShortECRStatus(); })) != 0)
            return Fail("GetShortECRStatus", code);
        if (drv.ECRMode() == kReceiptMode && (code = UntilNotBusy([&] { return drv.CancelCheck(); })) != 0)
            return Fail("CancelCheck", code);
        drv.setCheckType(1);
        drv.setPrice(10 * vontel::kCurrencyScale);
        drv.setQuantity(1);
        drv.setSumm1(0);
        drv.setStringForPrinting(u"Товар");
        if ((code = UntilNotBusy([&] { return drv.FNOperation(); })) != 0)
            return Fail("FNOperation", code);
        drv.setSumm1(10 * vontel::kCurrencyScale);
        if ((code = UntilNotBusy([&] { return drv.FNCloseCheckEx(); })) != 0)
            return Fail("FNCloseCheckEx", code);
        const vontel::Integer number = drv.DocumentNumber();
        if ((code = UntilNotBusy([&] { return drv.UnlockPort(); })) != 0)
            return Fail("UnlockPort", code);
        Put(std::to_string(number) + "\n");
    }
    return 0;
}

int Cash(int seconds)
{
    vontel::Vontel drv;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        drv.setSumm1(vontel::kCurrencyScale);
        if (const vontel::Integer code = UntilNotBusy([&] { return drv.CashIncome(); }); code != 0)
            return Fail("CashIncome", code);
        Put(std::to_string(drv.DocumentNumber()) + "\n");
    }
    return 0;
}

void Step(vontel::Vontel& drv, const std::string& step)
{
    if (step.starts_with('?'))
        Put(step.substr(1) + " " + vontel::ToUtf8(vontel::ToText(drv.get(step.substr(1)))) + "\n");
    else if (const std::size_t eq = step.find('='); eq != std::string::npos)
        drv.set(step.substr(0, eq), vontel::FromUtf8(step.substr(eq + 1)));
    else
        Put(step + " " + std::to_string(vontel::ToInteger(drv.call(step))) + "\n");
}

int Call(int count, char** steps)
{
    vontel::Vontel drv;
    for (int i = 0; i < count; ++i)
        Step(drv, steps[i]);
    std::string line;
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
        if (byte != '\n') {
            line += byte;
            continue;
        }
        if (!line.empty())
            Step(drv, line);
        line.clear();
    }
    return 0;
}

constexpr vontel::Integer kNoMoreLines = 169;

int Journal(int session, int readings)
{
    vontel::Vontel drv;
    for (int i = 0; i < readings; ++i) {
        drv.setSessionNumber(session);
        if (const vontel::Integer code = drv.GetEKLZJournal())
            return Fail("GetEKLZJournal", code);
        std::string reading;
        vontel::Integer code = 0;
        while ((code = drv.GetEKLZData()) == 0)
            reading += "\t" + vontel::ToUtf8(drv.EKLZData());
        if (code != kNoMoreLines)
            reading = "\t" + vontel::ToUtf8(drv.ResultCodeDescription());
        drv.EKLZInterrupt();
        Put(std::to_string(code) + reading + "\n");
    }
    return 0;
}

int Hold(const char* database)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(database, &db) != SQLITE_OK || sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 1;
    Put("held\n");
    ::raise(SIGSTOP);
    sqlite3_close(db);
    return 0;
}

int Read(const char* database)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(database, &db) != SQLITE_OK || sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "SELECT count(*) FROM state", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 1;
    Put("reading\n");
    ::raise(SIGSTOP);
    sqlite3_close(db);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    if (argc < 3)
        return 2;
    const std::string mode = argv[2];
    if (mode == "hold")
        return Hold(argv[1]);
    if (mode == "read")
        return Read(argv[1]);
    emu::SetStateDirectory(argv[1]);
    emu::SetStateFileReporter([](const std::string& text) { Put("report " + text.substr(0, text.find('\n')) + "\n"); });
    if (const char* bound = std::getenv("LORVIK_TEST_MAX_LOG_BYTES"))
        emu::SetMaxLogBytes(std::atoll(bound));
    if (mode == "call")
        return Call(argc - 3, argv + 3);
    const auto number = [](const char* text, int& value) {
        return std::from_chars(text, text + std::char_traits<char>::length(text), value).ec == std::errc();
    };
    int session = 0, count = 0;
    if (mode == "journal" && argc == 5 && number(argv[3], session) && number(argv[4], count))
        return Journal(session, count);
    if ((mode != "print" && mode != "cash") || argc != 4 || !number(argv[3], count))
        return 2;
    return mode == "print" ? Print(count) : Cash(count);
}
