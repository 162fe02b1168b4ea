// One virtual register shared by processes: programs printing on the computer's COM1 at once while
// one of them is killed again and again, a receipt and a port lock held in one process for all,
// a process killed with a receipt open, one stopped inside a change, and readings in pieces (the
// journal's lines, documents, archive, notifications, dump, last receipt) of two programs at once.
#include "DatabaseFiles.h"
#include "DatabasePlace.h"
#include "DeviceState.h"
#include "FNStorage.h"
#include "RegisterReports.h"
#include "RegisterStore.h"
#include "Registry.h"
#include "StateDirectory.h"
#include "VirtualRegister.h"
#include "Vontel.h"
#include "VontelTesting.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <algorithm>
#include <thread>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using emu::testing::FilesStartingWith;
using Clock = std::chrono::steady_clock;

constexpr vontel::Integer kPortLocked = -18;
// Rounds of programs started together: fewer where every access is watched for races of threads.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SHARED_REGISTER_FEW_ROUNDS
#endif
#endif
#ifdef SHARED_REGISTER_FEW_ROUNDS
constexpr int kRounds = 4;
#else
constexpr int kRounds = 20;
#endif
constexpr vontel::Integer kReceiptOpen = 0x4A;
constexpr vontel::Integer kReceiptMode = 8;
constexpr vontel::Currency kPrice = 10 * vontel::kCurrencyScale;

// A process started by the test: emu_printing_process with its arguments, its standard output read
// line by line; its standard input stays open until the process is let go.
class Process {
public:
    explicit Process(std::vector<std::string> args)
    {
        int out[2], in[2];
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        args.insert(args.begin(), PRINTING_PROCESS);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(in[0], STDIN_FILENO);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(PRINTING_PROCESS, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(in[0]);
        out_ = out[0];
        in_ = in[1];
    }
    ~Process()
    {
        Kill();
        ::close(out_);
        LetGo();
    }

    // The next line, or false at the end of the output or when none came within wait.
    bool ReadLine(std::string& line, std::chrono::milliseconds wait = std::chrono::seconds(60))
    {
        const auto until = Clock::now() + wait;
        for (;;) {
            if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return true;
            }
            // Whatever is there already is read even when the wait is over.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0)
                return false;
            char chunk[256];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // One more step of a calling process.
    void Send(const std::string& step)
    {
        const std::string line = step + "\n";
        EXPECT_EQ(::write(in_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    void LetGo()
    {
        if (in_ >= 0)
            ::close(in_);
        in_ = -1;
    }
    void Signal(int signal) { ::kill(pid_, signal); }
    pid_t Id() const { return pid_; }
    // True once the process has ended by itself (its status kept for Wait).
    bool Ended()
    {
        if (pid_ <= 0)
            return true;
        if (!ended_)
            ended_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
        return ended_;
    }
    void Kill()
    {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    // The exit status, or -signal.
    int Wait()
    {
        int status = status_;
        if (!ended_)
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
    int out_ = -1;
    int in_ = -1;
    std::string buffer_;
};

// What a printing process wrote: document numbers answered, the register's reports, errors.
struct Output {
    std::vector<int> numbers;
    std::vector<std::string> reports;
    std::vector<std::string> errors;
};

void Take(Process& p, std::chrono::milliseconds wait, Output& out)
{
    // The wait is for all of the lines: a process that prints without a pause would otherwise keep
    // this one reading it alone.
    const auto until = Clock::now() + wait;
    std::string line;
    while (p.ReadLine(line, std::max(std::chrono::milliseconds(0),
                                     std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now())))) {
        if (line.starts_with("report "))
            out.reports.push_back(line.substr(7));
        else if (line.starts_with("error"))
            out.errors.push_back(line);
        else
            out.numbers.push_back(std::stoi(line));
    }
}

// The log's frames, as SQLite counts them (a passive checkpoint of a connection of the test's own).
int LogFrames(const std::string& database)
{
    sqlite3* db = nullptr;
    int frames = -1, done = -1;
    // The connection knows the database is in WAL mode once it has read it.
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK)
        // Not while a program's checkpoint runs.
        for (int i = 0; i < 200 && sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &frames, &done) == SQLITE_BUSY; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    sqlite3_close(db);
    return frames;
}

std::uintmax_t FileBytes(const std::string& file)
{
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(file, ec);
    return ec ? 0 : bytes;
}

class SharedRegister : public vontel::testing::IsolatedState {
protected:
    void SetUp() override
    {
        IsolatedState::SetUp();
        emu::SetStateFileReporter([this](const std::string& text) { reports.push_back(text); });
    }
    void TearDown() override
    {
        drv.setLink(nullptr);
        emu::SetRegisterWait({});
        emu::SetStateFileReporter({});
        IsolatedState::TearDown();
    }
    std::string Folder() const { return emu::StateDirectory(); }
    std::string Database() const { return emu::DatabaseFileName("COM1"); }
    std::unique_ptr<Process> Printing(int receipts = 1000000)
    {
        return std::make_unique<Process>(std::vector<std::string>{Folder(), "print", std::to_string(receipts)});
    }
    std::unique_ptr<Process> Run(const std::string& mode, int count)
    {
        return std::make_unique<Process>(std::vector<std::string>{Folder(), mode, std::to_string(count)});
    }
    std::unique_ptr<Process> Calling(std::vector<std::string> methods)
    {
        methods.insert(methods.begin(), {Folder(), "call"});
        return std::make_unique<Process>(std::move(methods));
    }
    // "<method> <code>" of a calling process.
    static vontel::Integer Answer(Process& p, const std::string& method)
    {
        std::string line;
        EXPECT_TRUE(p.ReadLine(line)) << method;
        EXPECT_EQ(line.rfind(method + " ", 0), 0u) << line;
        return line.size() > method.size() ? std::stoi(line.substr(method.size() + 1)) : -1000;
    }
    // "<property> <value>" of a calling process asked for "?<property>".
    static std::string Property(Process& p, const std::string& property)
    {
        p.Send("?" + property);
        std::string line;
        EXPECT_TRUE(p.ReadLine(line)) << property;
        EXPECT_EQ(line.rfind(property + " ", 0), 0u) << line;
        return line.size() > property.size() ? line.substr(property.size() + 1) : std::string();
    }
    static vontel::Integer Step(Process& p, const std::string& method)
    {
        p.Send(method);
        return Answer(p, method);
    }
    void OneItem()
    {
        drv.setCheckType(1);
        drv.setPrice(kPrice);
        drv.setQuantity(1);
        drv.setSumm1(0);
        drv.setStringForPrinting(u"Товар");
    }

    vontel::Vontel drv; // this process's program on COM1
    std::vector<std::string> reports;
};

constexpr vontel::Integer kNoMoreLines = 169;
constexpr vontel::Integer kJournalState = 0xA4;
constexpr vontel::Integer kNotInMode = 0x73;
constexpr char kReplaced[] = "Чтение прервано: его заменил в регистраторе запрос другой программы; полученные данные неполны";

// Two sessions of receipts in the journal, read by two programs.
class SharedReadings : public SharedRegister {
protected:
    void SetUp() override
    {
        SharedRegister::SetUp();
        for (int receipts : {4, 2}) {
            ASSERT_EQ(drv.FNOpenSession(), 0);
            for (int i = 0; i < receipts; ++i) {
                OneItem();
                ASSERT_EQ(drv.FNOperation(), 0);
                drv.setSumm1(kPrice);
                ASSERT_EQ(drv.FNCloseCheckEx(), 0);
            }
            ASSERT_EQ(drv.FNCloseSession(), 0);
        }
        tapes = {Tape(1), Tape(2)};
    }
    // The session's control tape as one program alone reads it.
    std::vector<std::string> Tape(int session)
    {
        std::vector<std::string> lines;
        drv.setSessionNumber(session);
        EXPECT_EQ(drv.GetEKLZJournal(), 0);
        while (drv.GetEKLZData() == 0)
            lines.push_back(vontel::ToUtf8(drv.EKLZData()));
        EXPECT_EQ(drv.ResultCode(), kNoMoreLines);
        EXPECT_EQ(drv.EKLZInterrupt(), 0);
        return lines;
    }
    // The other program's reading of a session begun, its first line read.
    std::unique_ptr<Process> OtherReading(int session)
    {
        auto other = Calling({"SessionNumber=" + std::to_string(session), "GetEKLZJournal", "GetEKLZData"});
        EXPECT_EQ(Answer(*other, "GetEKLZJournal"), 0);
        EXPECT_EQ(Answer(*other, "GetEKLZData"), 0);
        EXPECT_EQ(Property(*other, "EKLZData"), tapes[session - 1].front());
        return other;
    }
    // The rest of the other program's reading, whole, to 169.
    void ReadsOnWhole(Process& other, int session)
    {
        const std::vector<std::string>& tape = tapes[session - 1];
        for (std::size_t i = 1; i < tape.size(); ++i) {
            ASSERT_EQ(Step(other, "GetEKLZData"), 0) << i;
            ASSERT_EQ(Property(other, "EKLZData"), tape[i]) << i;
        }
        EXPECT_EQ(Step(other, "GetEKLZData"), kNoMoreLines);
    }

    std::vector<std::vector<std::string>> tapes;
};

// A program whose journal reading another program's request replaced is told so at its next line,
// never given the other's lines nor 169; the other reads its own whole.
TEST_F(SharedReadings, AJournalReadingReplacedByAnotherProgramIsToldSo)
{
    ASSERT_GT(tapes[0].size(), tapes[1].size());
    drv.setSessionNumber(1);
    ASSERT_EQ(drv.GetEKLZJournal(), 0);
    ASSERT_EQ(drv.GetEKLZData(), 0);
    EXPECT_EQ(vontel::ToUtf8(drv.EKLZData()), tapes[0][0]);

    auto other = OtherReading(2);
    EXPECT_EQ(drv.GetEKLZData(), kJournalState);
    EXPECT_EQ(vontel::ToUtf8(drv.ResultCodeDescription()), kReplaced);
    ReadsOnWhole(*other, 2);
}

// The journal pages end each session's reading with EKLZInterrupt after its 169: one that comes
// after another program began its reading ends only the program's own.
TEST_F(SharedReadings, AnInterruptEndsOnlyTheProgramsOwnReading)
{
    drv.setSessionNumber(1);
    ASSERT_EQ(drv.GetEKLZJournal(), 0);
    while (drv.GetEKLZData() == 0) {
    }
    ASSERT_EQ(drv.ResultCode(), kNoMoreLines);
    auto other = OtherReading(2);
    EXPECT_EQ(drv.EKLZInterrupt(), 0);
    ReadsOnWhole(*other, 2);
    EXPECT_EQ(drv.GetEKLZData(), kNoMoreLines) << "a program that ended its reading is given nothing";
}

// One program's readings of two kinds (a dump on a worker thread, the journal on the window's) go
// on side by side: a reading replaces only one of its own kind.
TEST_F(SharedReadings, ReadingsOfTwoKindsInOneProgramGoOnSideBySide)
{
    drv.setDeviceCode(4);
    ASSERT_EQ(drv.DampRequest(), 0);
    ASSERT_EQ(drv.GetData(), 0);
    drv.setSessionNumber(2);
    ASSERT_EQ(drv.GetEKLZJournal(), 0);
    ASSERT_EQ(drv.GetData(), 0);
    EXPECT_EQ(drv.DataBlockNumber(), 2);
    for (const std::string& line : tapes[1]) {
        ASSERT_EQ(drv.GetEKLZData(), 0);
        EXPECT_EQ(vontel::ToUtf8(drv.EKLZData()), line);
    }
    EXPECT_EQ(drv.GetEKLZData(), kNoMoreLines);
}

// Two programs reading sessions of the journal over and over at once, as the journal pages do: each
// reading is the session's tape whole or is told it was replaced; none ends with 169 spliced.
TEST_F(SharedReadings, TwoProgramsReadingTheJournalAtOnceReadWholeOrAreTold)
{
    constexpr int kReadings = 15;
    drv.setLink(nullptr);
    std::vector<std::unique_ptr<Process>> readers;
    for (const char* session : {"1", "2"})
        readers.push_back(std::make_unique<Process>(
            std::vector<std::string>{Folder(), "journal", session, std::to_string(kReadings)}));
    // A reader's lines stay far below what its pipe holds, so neither waits for the test.
    int whole = 0, told = 0;
    for (std::size_t r = 0; r < readers.size(); ++r) {
        for (int i = 0; i < kReadings; ++i) {
            std::string line;
            ASSERT_TRUE(readers[r]->ReadLine(line)) << "session " << r + 1 << ", reading " << i;
            std::vector<std::string> fields;
            for (std::size_t start = 0;;) {
                const std::size_t tab = line.find('\t', start);
                fields.push_back(line.substr(start, tab - start));
                if (tab == std::string::npos)
                    break;
                start = tab + 1;
            }
            if (fields.front() == std::to_string(kNoMoreLines)) {
                EXPECT_EQ(std::vector<std::string>(fields.begin() + 1, fields.end()), tapes[r]) << "session " << r + 1;
                ++whole;
            } else {
                EXPECT_EQ(fields, (std::vector<std::string>{std::to_string(kJournalState), kReplaced})) << line;
                ++told;
            }
        }
    }
    for (auto& reader : readers)
        EXPECT_EQ(reader->Wait(), 0);
    EXPECT_EQ(whole + told, 2 * kReadings);
    std::printf("%d readings whole, %d told they were replaced\n", whole, told);
}

// Every other reading in pieces the register keeps one of follows the same rule: a program whose
// reading another program's request replaced is told so at its next piece, and the other reads
// its own whole (as many pieces as a program alone reads) to its end.
TEST_F(SharedReadings, EveryReadingInPiecesReplacedByAnotherProgramIsToldSo)
{
    const vontel::Integer receipt = drv.DocumentNumber();
    emu::OpenVirtualRegister("COM1")->Update([](emu::DeviceState& s) {
        for (int n = 1; n <= 2; ++n)
            emu::AddFNNotification(s, n, emu::MakeFNNotification(n, 600));
    });
    const std::string archive = (fs::path(Folder()) / "archive.txt").string();
    struct Reading {
        const char* name;
        std::vector<std::string> setup; // for both programs
        const char* begin;
        const char* next;
        vontel::Integer end;      // the next piece's answer past the last; 0: the reading ends with finish
        const char* finish;
        vontel::Integer replaced; // the answer of a piece of a reading replaced
    };
    const Reading readings[] = {
        {"journal", {"SessionNumber=1"}, "GetEKLZJournal", "GetEKLZData", kNoMoreLines, "", kJournalState},
        {"document as TLV", {"DocumentNumber=" + std::to_string(receipt - 1)}, "FNRequestFiscalDocumentTLV",
         "FNReadFiscalDocumentTLV", 8, "", kNotInMode},
        {"archive", {"DocumentNumber=1", "FileName=" + archive, "FNArchiveType=1"}, "FNBeginReadArchive",
         "FNReadArchiveItem", 0, "FNSaveArchive", kNotInMode},
        {"notifications", {}, "FNBeginReadNotifications", "FNReadNotificationBlock", 8, "", kNotInMode},
        {"memory dump", {"DeviceCode=4"}, "DampRequest", "GetData", vontel::rc::NoData, "", kNotInMode},
        {"last receipt", {}, "ReadLastReceipt", "ReadLastReceiptLine", vontel::rc::NoData, "", kNotInMode},
    };
    auto set = [this](const std::vector<std::string>& setup) {
        for (const std::string& step : setup)
            drv.set(step.substr(0, step.find('=')), vontel::FromUtf8(step.substr(step.find('=') + 1)));
    };
    for (const Reading& r : readings) {
        SCOPED_TRACE(r.name);
        set(r.setup);
        int pieces = 0;
        if (r.end != 0) {
            ASSERT_EQ(vontel::ToInteger(drv.call(r.begin)), 0);
            while (vontel::ToInteger(drv.call(r.next)) == 0)
                ++pieces;
            ASSERT_EQ(drv.ResultCode(), r.end);
            ASSERT_GE(pieces, 3);
        }
        ASSERT_EQ(vontel::ToInteger(drv.call(r.begin)), 0);
        ASSERT_EQ(vontel::ToInteger(drv.call(r.next)), 0);

        std::vector<std::string> steps = r.setup;
        steps.insert(steps.end(), {r.begin, r.next});
        auto other = Calling(steps);
        ASSERT_EQ(Answer(*other, r.begin), 0);
        ASSERT_EQ(Answer(*other, r.next), 0);
        EXPECT_EQ(vontel::ToInteger(drv.call(r.next)), r.replaced);
        EXPECT_EQ(vontel::ToUtf8(drv.ResultCodeDescription()), kReplaced);

        if (r.end == 0) {
            EXPECT_EQ(Step(*other, r.next), 0);
            EXPECT_EQ(Step(*other, r.finish), 0) << "its reading still open";
            continue;
        }
        int read = 1;
        vontel::Integer code = 0;
        while ((code = Step(*other, r.next)) == 0 && read <= pieces)
            ++read;
        EXPECT_EQ(code, r.end);
        EXPECT_EQ(read, pieces) << "the other's reading whole";
    }
}

class ProcessesPrinting : public SharedRegister, public ::testing::WithParamInterface<int> {};

// Programs printing at full speed, one of them killed every second and started again: every
// receipt answered 0 is in the journal once, the documents are numbered one after another with no
// gap and no number twice, and the drawer holds what the receipts took, to the kopeck.
TEST_P(ProcessesPrinting, EveryAnsweredReceiptIsKeptOnceWhileOneIsKilledEverySecond)
{
    const int count = GetParam();
    constexpr auto kRun = std::chrono::seconds(10);
    ASSERT_EQ(drv.FNOpenSession(), 0);
    const std::int32_t opened = drv.DocumentNumber();
    const emu::DeviceState start = emu::ReadRegisterState(Database());
    drv.setLink(nullptr);

    std::vector<std::unique_ptr<Process>> processes;
    for (int i = 0; i < count; ++i)
        processes.push_back(Printing());
    std::multiset<int> answered;
    // What a process wrote before it was killed was answered too.
    auto drain = [&answered](Process& p, std::chrono::milliseconds wait) {
        Output out;
        Take(p, wait, out);
        EXPECT_TRUE(out.errors.empty()) << out.errors.front();
        EXPECT_TRUE(out.reports.empty()) << out.reports.front();
        answered.insert(out.numbers.begin(), out.numbers.end());
    };
    int kills = 0;
    const auto end = Clock::now() + kRun;
    for (auto next = Clock::now() + std::chrono::seconds(1); Clock::now() < end; next += std::chrono::seconds(1)) {
        while (Clock::now() < next)
            for (auto& p : processes)
                drain(*p, std::chrono::milliseconds(1));
        Process& victim = *processes[static_cast<std::size_t>(kills % count)];
        victim.Kill();
        drain(victim, std::chrono::milliseconds(0));
        processes[static_cast<std::size_t>(kills % count)] = Printing();
        ++kills;
    }
    for (auto& p : processes) {
        p->Kill();
        drain(*p, std::chrono::milliseconds(0));
    }

    const emu::DeviceState state = emu::ReadRegisterState(Database());
    ASSERT_GT(answered.size(), 0u);
    EXPECT_EQ(std::set<int>(answered.begin(), answered.end()).size(), answered.size()) << "no number twice";
    int receipts = 0;
    for (std::int32_t n = opened + 1; n <= state.documentNumber; ++n) {
        const auto document = emu::FindFNDocument(state, n);
        ASSERT_TRUE(document) << "document " << n << " is missing";
        ASSERT_EQ(document->type, emu::kFNReceipt) << n;
        ASSERT_TRUE(state.documents.Find("ej.doc." + std::to_string(n))) << n;
        ++receipts;
    }
    for (int n : answered)
        EXPECT_TRUE(n > opened && n <= state.documentNumber) << n;
    // A receipt closed the moment its process was killed was not answered: at most one a kill.
    EXPECT_LE(receipts - static_cast<int>(answered.size()), kills);
    EXPECT_EQ(state.cashInDrawer, start.cashInDrawer + receipts * kPrice);
    EXPECT_TRUE(FilesStartingWith(Folder(), "COM1.db.damaged").empty());
    EXPECT_TRUE(reports.empty()) << reports.front();
    std::printf("%d processes: %zu receipts answered, %d kills\n", count, answered.size(), kills);
}

INSTANTIATE_TEST_SUITE_P(Processes, ProcessesPrinting, ::testing::Values(2, 4, 8));

// A receipt open and the port locked in one program are the register's for every other: its
// session is not closed under the receipt and its port is not given to another.
TEST_F(SharedRegister, AReceiptOpenAndAPortLockedInOneProcessHoldForTheOthers)
{
    ASSERT_EQ(drv.FNOpenSession(), 0);
    ASSERT_EQ(drv.LockPort(), 0);
    OneItem();
    ASSERT_EQ(drv.FNOperation(), 0);

    auto other = Calling({"FNCloseSession", "LockPort", "GetShortECRStatus"});
    EXPECT_EQ(Answer(*other, "FNCloseSession"), kReceiptOpen);
    EXPECT_EQ(Answer(*other, "LockPort"), kPortLocked);
    EXPECT_EQ(Answer(*other, "GetShortECRStatus"), 0);

    drv.setSumm1(kPrice);
    EXPECT_EQ(drv.FNCloseCheckEx(), 0) << "the receipt closes as it was opened";
    const emu::DeviceState state = emu::ReadRegisterState(Database());
    EXPECT_TRUE(state.sessionOpen);
    const auto receipt = emu::FindFNDocument(state, drv.DocumentNumber());
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->type, emu::kFNReceipt);
    ASSERT_EQ(drv.UnlockPort(), 0);
    auto next = Calling({"LockPort"});
    EXPECT_EQ(Answer(*next, "LockPort"), 0) << "let go, it is another's";
}

// Killed with a receipt open, a program leaves it open with every item it was answered 0 for, as
// a register keeps what it printed; its port lock goes with it.
TEST_F(SharedRegister, AProcessKilledWithAReceiptOpenLeavesItOpenWithItsItems)
{
    ASSERT_EQ(drv.FNOpenSession(), 0);
    {
        auto killed = Calling({"LockPort", "CheckType=1", "Price=10", "Quantity=1", "FNOperation", "FNOperation"});
        EXPECT_EQ(Answer(*killed, "LockPort"), 0);
        EXPECT_EQ(Answer(*killed, "FNOperation"), 0);
        EXPECT_EQ(Answer(*killed, "FNOperation"), 0);
        killed->Kill();
    }
    ASSERT_EQ(drv.GetShortECRStatus(), 0);
    EXPECT_EQ(drv.ECRMode(), kReceiptMode);
    EXPECT_EQ(drv.LockPort(), 0) << "the killed program's port lock went with it";
    drv.setSumm1(kPrice);
    EXPECT_NE(drv.FNCloseCheckEx(), 0) << "two items of 10.00 are not paid with 10.00";
    drv.setSumm1(2 * kPrice);
    ASSERT_EQ(drv.FNCloseCheckEx(), 0);
    const auto receipt = emu::FindFNDocument(emu::ReadRegisterState(Database()), drv.DocumentNumber());
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->type, emu::kFNReceipt);
    EXPECT_NE(emu::ReadRegisterState(Database()).documents.Find("ej.doc." + std::to_string(drv.DocumentNumber())),
              std::nullopt);
}

// A program stopped while it holds a change of the register keeps no other waiting past the wait
// for an answer: the others are answered that the register is busy, and go on once it is gone.
TEST_F(SharedRegister, AProcessStoppedInsideAChangeMakesTheOthersAnswerBusyWithinTheWait)
{
    ASSERT_EQ(drv.GetECRStatus(), 0); // the database made
    drv.setLink(nullptr);
    emu::SetRegisterWait(std::chrono::milliseconds(300));
    vontel::Vontel waiting; // a register of its own, opened with the wait set
    ASSERT_EQ(waiting.GetECRStatus(), 0);
    Process stopped({Database(), "hold"});
    std::string line;
    ASSERT_TRUE(stopped.ReadLine(line));
    ASSERT_EQ(line, "held");

    EXPECT_EQ(waiting.GetECRStatus(), 0) << "reading goes on";
    const auto start = Clock::now();
    EXPECT_EQ(waiting.FNOpenSession(), vontel::rc::PortBusy);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << "bounded, never hung";
    EXPECT_EQ(vontel::ToUtf8(waiting.ResultCodeDescription()), "Порт занят другим приложением");

    stopped.Kill();
    EXPECT_EQ(waiting.FNOpenSession(), 0);
}

// Programs that find no register and make it at the same moment (8 started together on an empty
// folder, or on the files of an earlier build): each opens it whole and answers; the earlier
// files are taken in once.
TEST_F(SharedRegister, ProgramsOpeningANewRegisterAtOnceAllAnswer)
{
    const fs::path data(EMU_TEST_DATA);
    fs::create_directories(Folder());
    for (const bool earlierFiles : {false, true}) {
        SCOPED_TRACE(earlierFiles ? "with an earlier build's files" : "on an empty folder");
        for (int round = 0; round < kRounds; ++round) {
            for (const auto& p : FilesStartingWith(Folder(), "COM1"))
                fs::remove(p);
            if (earlierFiles) {
                fs::copy_file(data / "REG4.state", fs::path(Folder()) / "COM1.state");
                fs::copy_file(data / "REG4.documents", fs::path(Folder()) / "COM1.documents");
            }
            std::vector<std::unique_ptr<Process>> programs;
            for (int i = 0; i < 8; ++i)
                programs.push_back(Calling({"GetECRStatus"}));
            for (auto& p : programs) {
                EXPECT_EQ(Answer(*p, "GetECRStatus"), 0) << "round " << round;
                p->LetGo();
                EXPECT_EQ(p->Wait(), 0) << "round " << round;
            }
            const emu::DeviceState state = emu::ReadRegisterState(Database());
            EXPECT_EQ(state.documentNumber, earlierFiles ? 9 : 0) << "round " << round;
            EXPECT_EQ(fs::exists(fs::path(Folder()) / "COM1.state.imported"), earlierFiles);
            EXPECT_TRUE(FilesStartingWith(Folder(), "COM1.db.damaged").empty());
            if (HasFailure())
                return;
        }
    }
    EXPECT_TRUE(reports.empty()) << reports.front();
}

// Writers that never take the port lock (each of their documents is one command): every document
// answered is kept once, and the log stays small, put into the database off the calls' path while
// they go on; once they end, the last to close empties it.
TEST_F(SharedRegister, WritersWithoutThePortLockKeepTheLogSmall)
{
    ASSERT_EQ(drv.FNOpenSession(), 0);
    drv.setLink(nullptr);
    std::int32_t firstNumber = 0;
    std::int64_t firstCash = 0;
    {
        const emu::DeviceState start = emu::ReadRegisterState(Database()); // and its documents let go
        firstNumber = start.documentNumber;
        firstCash = start.cashInDrawer;
    }
    constexpr int kSeconds = 5;
    std::vector<std::unique_ptr<Process>> writers;
    for (int i = 0; i < 4; ++i)
        writers.push_back(Run("cash", kSeconds));
    std::uintmax_t largest = 0;
    std::vector<Output> out(writers.size());
    const auto until = Clock::now() + std::chrono::seconds(kSeconds + 60);
    while (Clock::now() < until && !std::all_of(writers.begin(), writers.end(), [](auto& w) { return w->Ended(); })) {
        largest = std::max(largest, FileBytes(emu::DatabaseWal(Database())));
        for (std::size_t i = 0; i < writers.size(); ++i)
            Take(*writers[i], std::chrono::milliseconds(0), out[i]);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::multiset<int> answered;
    for (std::size_t i = 0; i < writers.size(); ++i) {
        Take(*writers[i], std::chrono::milliseconds(0), out[i]);
        EXPECT_EQ(writers[i]->Wait(), 0);
        EXPECT_TRUE(out[i].errors.empty()) << out[i].errors.front();
        answered.insert(out[i].numbers.begin(), out[i].numbers.end());
    }
    const emu::DeviceState state = emu::ReadRegisterState(Database());
    ASSERT_GT(answered.size(), 0u);
    EXPECT_EQ(std::set<int>(answered.begin(), answered.end()).size(), answered.size()) << "no number twice";
    EXPECT_EQ(static_cast<std::size_t>(state.documentNumber - firstNumber), answered.size());
    EXPECT_EQ(state.cashInDrawer, firstCash + static_cast<std::int64_t>(answered.size()) * vontel::kCurrencyScale);
    EXPECT_LT(largest, std::uintmax_t{64} << 20) << "the log while they wrote";
    EXPECT_LT(FileBytes(emu::DatabaseWal(Database())), std::uintmax_t{1} << 20) << "the log once they ended";
    EXPECT_TRUE(reports.empty()) << reports.front();
    std::printf("4 writers: %zu documents, the log at most %.1f MB\n", answered.size(), static_cast<double>(largest) / 1e6);
}

// A program stopped inside a read (a shell left open, Ctrl+Z) keeps the log from starting again:
// past its bound the printers are answered that the register is busy, told once who holds it (a
// printer waiting for the port lock the other holds changes nothing and is refused nothing), and
// they go on once it is gone, the log started again; nothing answered is lost or numbered twice.
TEST_F(SharedRegister, PrintersBesideAReadHeldOpenAreToldWhoHoldsItAndGoOnOnceItIsGone)
{
    constexpr std::int64_t kBound = 12 << 20; // three times the log put into the database
    ASSERT_EQ(drv.FNOpenSession(), 0);
    const emu::DeviceState start = emu::ReadRegisterState(Database());
    drv.setLink(nullptr);
    ::setenv("LORVIK_TEST_MAX_LOG_BYTES", std::to_string(kBound).c_str(), 1);
    std::vector<std::unique_ptr<Process>> printers;
    for (int i = 0; i < 2; ++i)
        printers.push_back(Printing());
    ::unsetenv("LORVIK_TEST_MAX_LOG_BYTES");
    std::vector<Output> out(printers.size());
    auto drain = [&](std::chrono::milliseconds wait) {
        for (std::size_t i = 0; i < printers.size(); ++i)
            Take(*printers[i], wait, out[i]);
    };
    auto printed = [&] {
        std::size_t n = 0;
        for (const Output& o : out)
            n += o.numbers.size();
        return n;
    };
    while (printed() < 20)
        drain(std::chrono::milliseconds(10));
    Process reader({Database(), "read"});
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line));
    ASSERT_EQ(line, "reading");
    // Held until the log is at its bound and a printer is told, then a while longer: the printers
    // keep trying meanwhile, refused.
    std::uintmax_t largest = 0;
    auto told = [&] { return std::any_of(out.begin(), out.end(), [](const Output& o) { return !o.reports.empty(); }); };
    for (auto until = Clock::now() + std::chrono::seconds(120); Clock::now() < until;) {
        drain(std::chrono::milliseconds(50));
        largest = std::max(largest, FileBytes(emu::DatabaseWal(Database())));
        if (told())
            until = std::min(until, Clock::now() + std::chrono::seconds(2));
    }
    ASSERT_TRUE(told()) << "the log reached its bound";
    const int framesHeld = LogFrames(Database());
    const pid_t readerId = reader.Id();
    reader.Kill();
    const std::size_t beforeGone = printed();

    for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until && printed() < beforeGone + 50;)
        drain(std::chrono::milliseconds(50));
    EXPECT_GE(printed(), beforeGone + 50) << "the printers go on once the reader is gone";
    EXPECT_LT(LogFrames(Database()), framesHeld) << "the log started again";
    for (auto& p : printers)
        p->Kill();
    drain(std::chrono::milliseconds(0));

    EXPECT_LE(largest, static_cast<std::uintmax_t>(kBound) + (1 << 20)) << "the log stops at its bound";
    std::multiset<int> answered;
    for (const Output& o : out) {
        EXPECT_TRUE(o.errors.empty()) << o.errors.front();
        EXPECT_LE(o.reports.size(), 1u) << "told once";
        for (const std::string& report : o.reports)
            EXPECT_NE(report.find("(процесс " + std::to_string(readerId) + ")"), std::string::npos) << report;
        answered.insert(o.numbers.begin(), o.numbers.end());
    }
    const emu::DeviceState state = emu::ReadRegisterState(Database());
    EXPECT_EQ(std::set<int>(answered.begin(), answered.end()).size(), answered.size()) << "no number twice";
    int receipts = 0;
    for (std::int32_t n = start.documentNumber + 1; n <= state.documentNumber; ++n) {
        const auto document = emu::FindFNDocument(state, n);
        ASSERT_TRUE(document) << "document " << n << " is missing";
        ++receipts;
    }
    for (int n : answered)
        EXPECT_TRUE(n > start.documentNumber && n <= state.documentNumber) << n;
    EXPECT_LE(receipts - static_cast<int>(answered.size()), 2) << "at most one unanswered a printer killed";
    EXPECT_EQ(state.cashInDrawer, start.cashInDrawer + receipts * kPrice);
}

// The file faults of a register by hand: whichever program calls next is answered with them, and
// each is answered once for all programs, however many find the file.
TEST_F(SharedRegister, TheFaultFileAnswersWhicheverProgramCallsNext)
{
    ASSERT_EQ(drv.GetECRStatus(), 0);
    emu::testing::WriteAll(fs::path(Folder()) / "COM1.faults", "GetECRStatus 80 2\n");
    auto other = Calling({"GetECRStatus"});
    EXPECT_EQ(Answer(*other, "GetECRStatus"), 80);
    std::this_thread::sleep_for(std::chrono::milliseconds(150)); // past the time this program looks again
    EXPECT_EQ(drv.GetECRStatus(), 80) << "the second for this program";
    EXPECT_EQ(drv.GetECRStatus(), 0);
    auto third = Calling({"GetECRStatus"});
    EXPECT_EQ(Answer(*third, "GetECRStatus"), 0);
    EXPECT_FALSE(fs::exists(fs::path(Folder()) / "COM1.faults"));
}

// After an unclean end (the last program killed while the log held its changes) the whole database
// is checked when it is opened next: damage among the documents, which a call reads only when it
// asks for them, refuses it at once. After a clean end only what a call loads is checked at open,
// and damage among the documents is found when they are read: either way it is moved aside whole.
TEST_F(SharedRegister, AfterAnUncleanEndTheWholeDatabaseIsCheckedWhenItIsOpened)
{
    fs::create_directories(Folder());
    for (const bool unclean : {false, true}) {
        SCOPED_TRACE(unclean ? "after an unclean end" : "after a clean end");
        drv.setLink(nullptr);
        for (const auto& p : FilesStartingWith(Folder(), "COM1"))
            fs::remove(p);
        reports.clear();
        ASSERT_EQ(drv.FNOpenSession(), 0);
        for (int i = 0; i < 30; ++i) {
            OneItem();
            ASSERT_EQ(drv.FNOperation(), 0);
            drv.setSumm1(kPrice);
            ASSERT_EQ(drv.FNCloseCheckEx(), 0);
        }
        drv.setLink(nullptr); // the last to close: the log emptied into the database
        ASSERT_EQ(FileBytes(emu::DatabaseWal(Database())), 0u);
        {
            // The journal's table damaged, page by page of its root.
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open_v2(Database().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            sqlite3_stmt* s = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage, (SELECT page_size FROM pragma_page_size()) FROM sqlite_master "
                                             "WHERE name = 'journal'", -1, &s, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
            const auto page = sqlite3_column_int64(s, 0), size = sqlite3_column_int64(s, 1);
            sqlite3_finalize(s);
            sqlite3_close(db);
            std::string bytes = emu::testing::ReadAll(Database());
            for (auto i = (page - 1) * size; i < page * size; ++i)
                bytes[static_cast<std::size_t>(i)] = static_cast<char>(~bytes[static_cast<std::size_t>(i)]);
            std::fstream(Database(), std::ios::in | std::ios::out | std::ios::binary).write(bytes.data(),
                                                                                          static_cast<std::streamsize>(bytes.size()));
        }
        if (unclean) {
            auto killed = Calling({"LockPort"});
            EXPECT_EQ(Answer(*killed, "LockPort"), 0);
            killed->Kill();
            ASSERT_GT(FileBytes(emu::DatabaseWal(Database())), 0u) << "its change in the log";
        }
        ASSERT_EQ(drv.GetECRStatus(), 0);
        if (!unclean) {
            EXPECT_TRUE(reports.empty()) << "opened";
            EXPECT_EQ(drv.DocumentNumber(), 31);
            drv.setSessionNumber(1);
            EXPECT_EQ(drv.GetEKLZJournal(), emu::kStorageFault) << "the journal's damage found when it is read";
        }
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("База данных повреждена"), std::string::npos) << reports[0];
        EXPECT_FALSE(FilesStartingWith(Folder(), "COM1.db.damaged-").empty());
        EXPECT_EQ(emu::ReadRegisterState(Database()).documentNumber, 0) << "factory settings";
    }
}

} // namespace
