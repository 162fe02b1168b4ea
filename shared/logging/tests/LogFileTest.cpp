#include "LogFile.h"
#include "LogTestSupport.h"
#include "ScopedCLocale.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <stdexcept>
#include <thread>

namespace common::testing {
namespace {

namespace fs = std::filesystem;

TEST(LogHeaderTest, FormatsTimeStampAndThreadId)
{
    struct Case {
        const char* name;
        LogTime time;
        std::uint64_t threadId;
        const char* header;
    };
    const Case cases[] = {
        {"padded fields", {2024, 3, 5, 7, 8, 9, 45}, 1234, "[05.03.2024 07:08:09.045] [00001234] "},
        {"largest fields", {2023, 12, 31, 23, 59, 59, 999}, 0, "[31.12.2023 23:59:59.999] [00000000] "},
        {"long thread id keeps its digits", {2024, 1, 1, 0, 0, 0, 0}, 123456789, "[01.01.2024 00:00:00.000] [123456789] "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TLogFile::GetLineHeader(c.time, c.threadId), c.header);
    }
}

TEST(LogHeaderTest, RealHeaderHasTheCallingThreadsId)
{
    const std::string header = TLogFile::GetLineHeader();
    char expected[32];
    std::snprintf(expected, sizeof expected, "] [%.8llu] ", static_cast<unsigned long long>(::gettid()));
    EXPECT_NE(header.find(expected), std::string::npos) << header;
    EXPECT_EQ(header.size(), std::string("[dd.mm.yyyy hh:nn:ss.zzz").size() + std::string(expected).size());
}

using LogFileTest = LogFileFixture;

TEST_F(LogFileTest, EachLevelWritesOneLineWithItsTag)
{
    log.Trace("t");
    log.Info("i");
    log.Error("e");
    log.Debug("d");
    log.Error("failed", std::runtime_error("boom"));
    const std::string h = kFixedHeader;
    EXPECT_EQ(Bytes(), h + "[TRACE] t\r\n" + h + "[ INFO] i\r\n" + h + "[ERROR] e\r\n" + h + "[DEBUG] d\r\n" +
                                       h + "[ERROR] failed boom\r\n");
}

TEST_F(LogFileTest, ParameterFormsAppendListAndValueTexts)
{
    log.Info("Open", {1, "a\rb", nullptr, true});
    log.Debug("GetValue", TLogValue(2.5));
    log.Debug("Call", {std::string()}, "ok");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(kFixedHeader) + "[ INFO] Open(1, 'a'#$0D'b', NULL, True)");
    EXPECT_EQ(lines[1], std::string(kFixedHeader) + "[DEBUG] GetValue=2.5");
    EXPECT_EQ(lines[2], std::string(kFixedHeader) + "[DEBUG] Call('')='ok'");
}

// The add-in logs inside a host that runs in the user's locale: a tool that reads the log must find
// the same numbers whatever it was.
TEST_F(LogFileTest, ValueTextsDoNotFollowTheHostsDecimalCommaLocale)
{
    const lorvik::testing::ScopedCLocale russian(lorvik::testing::kRussianLocale);
    ASSERT_TRUE(russian.Active()) << "scripts/install-deps generates " << lorvik::testing::kRussianLocale;
    log.Debug("GetValue", {2.5, -0.125, 1e-20}, 46370.597858796296);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string(kFixedHeader) + "[DEBUG] GetValue(2.5, -0.125, 1e-20)=46370.5978587963");
}

TEST_F(LogFileTest, WritesTheSystemCodePage)
{
    log.Info("Нет связи");
    EXPECT_EQ(Bytes(), std::string(kFixedHeader) + "[ INFO] \xCD\xE5\xF2 \xF1\xE2\xFF\xE7\xE8\r\n");
}

TEST_F(LogFileTest, MasksSecretsInEveryLine)
{
    log.Debug("SetPassword: 30");
    log.Info("Login", {"user"});
    log.Debug("Open Password='1234', Port=5");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(kFixedHeader) + "[DEBUG] SetPassword: ***");
    EXPECT_EQ(lines[1], std::string(kFixedHeader) + "[ INFO] Login('user')");
    EXPECT_EQ(lines[2], std::string(kFixedHeader) + "[DEBUG] Open Password=***, Port=5");
}

TEST_F(LogFileTest, DisabledLogWritesNothing)
{
    log.SetEnabled(false);
    log.Info("hidden");
    EXPECT_FALSE(fs::exists(fileName));
    log.SetEnabled(true);
    log.Info("shown");
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(LogFileTest, NewFileIsReadableByItsOwnerOnly)
{
    log.Info("first");
    log.Flush();
    EXPECT_EQ(fs::status(fileName).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(LogFileTest, AppendsToAnExistingFile)
{
    log.Info("first");
    log.SetEnabled(false); // closes the file
    log.SetEnabled(true);
    log.Info("second");
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(LogFileTest, ChangingFileNameClosesOldFileAndNextLineOpensNew)
{
    log.Info("old");
    const std::string other = folder / "other.log";
    log.SetFileName(other);
    EXPECT_EQ(log.FileName(), other);
    // The old file is no longer written to, even after it is removed.
    fs::remove(fileName);
    log.Info("new");
    log.Flush();
    EXPECT_FALSE(fs::exists(fileName));
    EXPECT_EQ(ReadLines(other), std::vector<std::string>{std::string(kFixedHeader) + "[ INFO] new"});
}

TEST_F(LogFileTest, CreatesOneMissingFolderLevel)
{
    const std::string nested = folder / "logs/app.log";
    log.SetFileName(nested);
    log.Info("x");
    log.Flush();
    EXPECT_TRUE(fs::exists(nested));

    const std::string tooDeep = folder / "a/b/app.log";
    log.SetFileName(tooDeep);
    log.Info("dropped"); // a file that cannot be opened drops the line without failing
    log.Flush();
    EXPECT_FALSE(fs::exists(tooDeep));
}

TEST_F(LogFileTest, NoFileNameDropsLines)
{
    log.SetFileName("");
    EXPECT_NO_THROW(log.Info("nowhere"));
}

TEST_F(LogFileTest, ErrorLineReachesTheFileAtOnceWithTheLinesBeforeIt)
{
    log.Debug("before");
    log.Error("failed");
    const std::string h = kFixedHeader;
    EXPECT_EQ(ReadBytes(fileName), h + "[DEBUG] before\r\n" + h + "[ERROR] failed\r\n");
}

TEST_F(LogFileTest, OtherLinesReachTheFileShortlyAfterwards)
{
    log.Info("soon");
    const std::string expected = std::string(kFixedHeader) + "[ INFO] soon\r\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ReadBytes(fileName) != expected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(TLogFile::kFlushDelay / 4);
    EXPECT_EQ(ReadBytes(fileName), expected);
}

TEST(LogFileCloseTest, ClosingWritesTheWaitingLines)
{
    LogFolder folder;
    const std::string fileName = folder / "close.log";
    struct Case {
        const char* name;
        std::function<void(std::unique_ptr<TLogFile>&)> close;
    };
    const Case cases[] = {
        {"switched off", [](auto& log) { log->SetEnabled(false); }},
        {"another file name", [&](auto& log) { log->SetFileName(folder / "next.log"); }},
        {"destroyed", [](auto& log) { log.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(fileName);
        auto log = std::make_unique<TLogFile>();
        log->SetFileName(fileName);
        log->SetEnabled(true);
        log->Debug("last words");
        c.close(log);
        EXPECT_NE(ReadBytes(fileName).find("[DEBUG] last words\r\n"), std::string::npos);
    }
}

// Writes one line long enough to take the file past 1 MiB.
void WriteOverOneMiB(TLogFile& log)
{
    log.Info(std::string(1048576, 'x'));
}

TEST_F(LogFileTest, RotationShiftsNumberedCopies)
{
    for (int n = 1; n <= 3; ++n) std::ofstream(fileName + "." + std::to_string(n)) << "copy " << n;
    log.SetMaxFileSize(1);
    log.SetMaxFileCount(3);
    log.Info("start");
    WriteOverOneMiB(log);
    log.Info("after rotation");

    EXPECT_EQ(ReadBytes(fileName + ".3"), "copy 2"); // copy 3 deleted, 2 -> 3
    EXPECT_EQ(ReadBytes(fileName + ".2"), "copy 1");
    const auto rotated = ReadLines(fileName + ".1");
    ASSERT_EQ(rotated.size(), 2u);
    EXPECT_EQ(rotated[0], std::string(kFixedHeader) + "[ INFO] start");
    EXPECT_EQ(Lines(), std::vector<std::string>{std::string(kFixedHeader) + "[ INFO] after rotation"});
    EXPECT_FALSE(fs::exists(fileName + ".4"));
}

TEST_F(LogFileTest, RotationWithGapsInCopies)
{
    std::ofstream(fileName + ".2") << "copy 2";
    log.SetMaxFileSize(1);
    log.SetMaxFileCount(3);
    WriteOverOneMiB(log);
    EXPECT_TRUE(fs::exists(fileName + ".1"));
    EXPECT_FALSE(fs::exists(fileName + ".2"));
    EXPECT_EQ(ReadBytes(fileName + ".3"), "copy 2");
    EXPECT_EQ(fs::file_size(fileName), 0u);
}

TEST_F(LogFileTest, NoRotationWithoutCopiesOrBelowThreshold)
{
    struct Case {
        const char* name;
        int maxSize;
        int maxCount;
    };
    const Case cases[] = {{"copy count 0: the file grows", 1, 0}, {"size 0: never rotate", 0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(fileName);
        log.SetEnabled(false);
        log.SetEnabled(true);
        log.SetMaxFileSize(c.maxSize);
        log.SetMaxFileCount(c.maxCount);
        WriteOverOneMiB(log);
        log.Info("more");
        log.Flush();
        EXPECT_GT(fs::file_size(fileName), 1048576u);
        EXPECT_FALSE(fs::exists(fileName + ".1"));
    }
}

// Lines "<thread> <number>" from several threads: every line whole, none lost, each thread's in order.
void ExpectAllLines(const std::vector<std::string>& lines, int threads, int perThread)
{
    std::map<int, int> next;
    const std::string header = std::string(kFixedHeader) + "[ INFO] ";
    for (const auto& line : lines) {
        ASSERT_EQ(line.compare(0, header.size(), header), 0) << line;
        int thread = -1, number = -1;
        char tail = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + header.size(), "writer %d line %d%c", &thread, &number, &tail), 2) << line;
        ASSERT_EQ(number, next[thread]) << "thread " << thread;
        ++next[thread];
    }
    ASSERT_EQ(static_cast<int>(next.size()), threads);
    for (const auto& [thread, count] : next) EXPECT_EQ(count, perThread) << "thread " << thread;
}

void WriteFromThreads(TLogFile& log, int threads, int perThread, const std::string& padding)
{
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([&log, t, perThread, &padding] {
            for (int i = 0; i < perThread; ++i) {
                log.Info("writer " + std::to_string(t) + " line " + std::to_string(i) + padding);
            }
        });
    }
    for (auto& w : writers) w.join();
}

TEST_F(LogFileTest, ConcurrentWritersLoseNoLine)
{
    WriteFromThreads(log, 2, 5000, "");
    ExpectAllLines(Lines(), 2, 5000);
}

TEST_F(LogFileTest, ConcurrentWritersAcrossRotationLoseNoLine)
{
    log.SetMaxFileSize(1);
    log.SetMaxFileCount(2);
    // About 1.3 MiB in all: exactly one rotation happens while both threads write.
    WriteFromThreads(log, 2, 5000, " " + std::string(80, '.'));
    auto lines = ReadLines(fileName + ".1");
    const auto current = Lines();
    ASSERT_FALSE(current.empty());
    lines.insert(lines.end(), current.begin(), current.end());
    for (auto& line : lines) line = line.substr(0, line.find(" ."));
    ExpectAllLines(lines, 2, 5000);
    EXPECT_FALSE(fs::exists(fileName + ".2"));
}

TEST(LogFileSingletonTest, OneInstancePerProcessOffByDefault)
{
    TLogFile* seen[2] = {};
    std::thread a([&] { seen[0] = &GetLogFile(); });
    std::thread b([&] { seen[1] = &GetLogFile(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], &GetLogFile());
    EXPECT_FALSE(GetLogFile().Enabled());
    EXPECT_EQ(GetLogFile().MaxFileSize(), 0);
    EXPECT_EQ(GetLogFile().MaxFileCount(), 0);
}

} // namespace
} // namespace common::testing
