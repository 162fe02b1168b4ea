// One virtual register shared by processes: programs printing on the computer's COM1 at once while
// one of them is killed again and again, a receipt and a port lock held in one process for all,
// a process killed with a receipt open, one stopped inside a change, and readings in pieces (the
// journal's lines, documents, archive, notifications, dump, last receipt) of two programs at once.
#include "DatabaseFiles.h"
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

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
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
    void Kill()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    // The exit status, or -signal.
    int Wait()
    {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    std::string buffer_;
};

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
        std::string line;
        while (p.ReadLine(line, wait)) {
            EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
            if (line.rfind("error", 0) != 0)
                answered.insert(std::stoi(line));
        }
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

} // namespace
