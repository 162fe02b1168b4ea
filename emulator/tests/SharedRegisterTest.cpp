// One virtual register shared by processes: programs printing on the computer's COM1 at once, and
// one killed while it prints.
#include "DeviceState.h"
#include "FNStorage.h"
#include "Registry.h"
#include "StateDirectory.h"
#include "StateFileGuard.h"
#include "Vontel.h"
#include "VontelTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A printing process started by the test, its standard output read line by line.
class PrintingProcess {
public:
    PrintingProcess(const std::string& stateFolder, int receipts)
    {
        int out[2];
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        const std::string count = std::to_string(receipts);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::execl(PRINTING_PROCESS, PRINTING_PROCESS, stateFolder.c_str(), count.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        out_ = out[0];
    }
    ~PrintingProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        ::close(out_);
    }

    // The next line, or false at the end of the output.
    bool ReadLine(std::string& line)
    {
        for (;;) {
            if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return true;
            }
            char chunk[256];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    void Kill() { ::kill(pid_, SIGKILL); }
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
    std::string buffer_;
};

class SharedRegister : public vontel::testing::IsolatedState {
protected:
    void SetUp() override
    {
        IsolatedState::SetUp();
        emu::SetStateFileReporter([this](const std::string& text) { reports.push_back(text); });
        // The session the processes print in, opened by this one.
        ASSERT_EQ(drv.FNOpenSession(), 0);
        opened = drv.DocumentNumber();
        drv.setLink(nullptr);
    }
    void TearDown() override
    {
        emu::SetStateFileReporter({});
        IsolatedState::TearDown();
    }
    std::string Folder() const { return emu::StateDirectory(); }
    std::vector<fs::path> Aside() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(Folder()))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos)
                found.push_back(entry.path());
        return found;
    }
    // Every answered receipt is a receipt document of the fiscal storage and of the journal.
    void ExpectReceipts(const emu::DeviceState& state, const std::set<int>& answered)
    {
        for (int number : answered) {
            SCOPED_TRACE(number);
            const auto document = emu::FindFNDocument(state, number);
            ASSERT_TRUE(document);
            EXPECT_EQ(document->type, emu::kFNReceipt);
            EXPECT_TRUE(state.documents.Find("ej.doc." + std::to_string(number)));
        }
    }

    vontel::Vontel drv;
    int opened = 0;
    std::vector<std::string> reports;
};

TEST_F(SharedRegister, ProcessesPrintingAtOnceGetUniqueNumbersAndKeepEveryReceipt)
{
    constexpr int kProcesses = 4;
    constexpr int kReceipts = 20;
    // The session's sales as this process's journal counts them before the others print.
    ASSERT_EQ(drv.GetEKLZCode2Report(), 0);
    const vontel::Currency salesBefore = drv.Summ1();
    std::vector<std::unique_ptr<PrintingProcess>> processes;
    for (int i = 0; i < kProcesses; ++i)
        processes.push_back(std::make_unique<PrintingProcess>(Folder(), kReceipts));
    std::multiset<int> numbers;
    for (auto& process : processes) {
        for (std::string line; process->ReadLine(line);) {
            ASSERT_EQ(line.rfind("error", 0), std::string::npos) << line;
            numbers.insert(std::stoi(line));
        }
        EXPECT_EQ(process->Wait(), 0);
    }
    ASSERT_EQ(numbers.size(), std::size_t{kProcesses * kReceipts});
    // One after another from the session's opening, none twice.
    int expected = opened;
    for (int number : numbers)
        EXPECT_EQ(number, ++expected);

    // This process's register reads the others' receipts back at its next call, its journal too.
    ASSERT_EQ(drv.GetECRStatus(), 0);
    ASSERT_EQ(drv.GetEKLZCode2Report(), 0);
    EXPECT_EQ(drv.Summ1(), salesBefore + kProcesses * kReceipts * 10 * vontel::kCurrencyScale);
    const emu::DeviceState state = emu::OpenVirtualRegister("COM1")->Snapshot();
    EXPECT_EQ(state.documentNumber, opened + kProcesses * kReceipts);
    ExpectReceipts(state, {numbers.begin(), numbers.end()});
    emu::DeviceState loaded;
    ASSERT_TRUE(emu::LoadStateFile(emu::StateFileName("COM1"), loaded));
    EXPECT_EQ(loaded.documentNumber, state.documentNumber);
    EXPECT_TRUE(Aside().empty());
    EXPECT_TRUE(reports.empty());
}

// Killed at any point of its work, a process loses no receipt it was answered 0 for, and the files
// load as they are for the next one.
TEST_F(SharedRegister, AProcessKilledWhilePrintingLosesNoReceiptItWasAnswered)
{
    constexpr int kRounds = 12;
    std::mt19937 random(20240611);
    std::set<int> answered;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        PrintingProcess process(Folder(), 1000000);
        // Killed after a few receipts, then at once or a moment later: within a call, mostly.
        const int receipts = std::uniform_int_distribution<int>(1, 15)(random);
        const auto later = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 300)(random));
        std::string line;
        for (int i = 0; i < receipts && process.ReadLine(line); ++i)
            answered.insert(std::stoi(line));
        for (const auto until = std::chrono::steady_clock::now() + later; std::chrono::steady_clock::now() < until;) {
        }
        process.Kill();
        // What it wrote before it died was answered too.
        while (process.ReadLine(line))
            if (line.rfind("error", 0) != 0)
                answered.insert(std::stoi(line));
        EXPECT_EQ(process.Wait(), -SIGKILL);

        emu::DeviceState loaded;
        ASSERT_TRUE(emu::LoadStateFile(emu::StateFileName("COM1"), loaded));
        ASSERT_FALSE(answered.empty());
        EXPECT_GE(loaded.documentNumber, *answered.rbegin());
        ExpectReceipts(loaded, answered);
        ASSERT_TRUE(Aside().empty());
    }
    EXPECT_TRUE(reports.empty());
}

} // namespace
