/*
 * Exercises the log file from the outside: the line header's time stamp and thread id, level tags,
 * parameter forms, number texts that ignore the locale, code page conversion, masking, and opening
 * files. It also covers size-based rotation of numbered copies and several threads or processes
 * writing one file. Fixture tests write through LogFileFixture's fixed header, and the others
 * build their own TLogFile in a temporary LogFolder. Child-process tests check every child's exit
 * status before they read the file.
 */
#include "LogFile.h"
#include "LogTestSupport.h"
#include "ScopedCLocale.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string_view>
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
    // Every field is zero-padded to a fixed width, with three-digit milliseconds. The thread id
    // gets at least eight digits, and 123456789 keeps all nine.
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
    // With no arguments, the header comes from the current clock and the calling thread.
    const std::string header = TLogFile::GetLineHeader();
    char expected[32];
    // A precision of 8 on an unsigned conversion pads with zeros to at least eight digits, so id
    // 1234 gives "] [00001234] ".
    std::snprintf(expected, sizeof expected, "] [%.8llu] ", static_cast<unsigned long long>(::gettid()));
    EXPECT_NE(header.find(expected), std::string::npos) << header;
    // Only the length of the time part can be checked, since it holds the current time. That part
    // is 24 characters, followed by the thread text.
    EXPECT_EQ(header.size(), std::string("[dd.mm.yyyy hh:nn:ss.zzz").size() + std::string(expected).size());
}

using LogFileTest = LogFileFixture;

// The time text is made once a second: the lines of one second share it, and those of the next, past
// a minute, an hour, a day and a year, or with the clock set back, show their own.
TEST_F(LogFileTest, TheTimeStampFollowsTheClockFromSecondToSecond)
{
    struct Tick {
        LogTime time;
        const char* header;
    };
    // The ticks cross a second, an hour and a year, repeat one time, then go back to an earlier
    // second. Each line must still show its own time text, although the text is made only once a
    // second.
    const Tick ticks[] = {
        {{2024, 3, 5, 7, 8, 9, 45}, "[05.03.2024 07:08:09.045] [00001234] "},
        {{2024, 3, 5, 7, 8, 9, 999}, "[05.03.2024 07:08:09.999] [00001234] "},
        {{2024, 3, 5, 7, 8, 10, 0}, "[05.03.2024 07:08:10.000] [00001234] "},
        {{2024, 3, 5, 7, 8, 10, 7}, "[05.03.2024 07:08:10.007] [00001234] "},
        {{2024, 3, 5, 7, 59, 59, 999}, "[05.03.2024 07:59:59.999] [00001234] "},
        {{2024, 3, 5, 8, 0, 0, 0}, "[05.03.2024 08:00:00.000] [00001234] "},
        {{2023, 12, 31, 23, 59, 59, 999}, "[31.12.2023 23:59:59.999] [00001234] "},
        {{2024, 1, 1, 0, 0, 0, 0}, "[01.01.2024 00:00:00.000] [00001234] "},
        {{2024, 1, 1, 0, 0, 0, 0}, "[01.01.2024 00:00:00.000] [00001234] "},
        {{2024, 3, 5, 7, 8, 9, 46}, "[05.03.2024 07:08:09.046] [00001234] "},
    };
    std::size_t now = 0;
    // The clock lambda reads ticks[now], so the loop index also picks the time of each line. The
    // thread id stays 1234.
    log.SetHeaderSource([&] { return ticks[now].time; }, [] { return std::uint64_t{1234}; });
    for (now = 0; now < std::size(ticks); ++now)
        log.Info("x");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), std::size(ticks));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], std::string(ticks[i].header) + "[ INFO] x") << i;
}

// Without a clock of a test's, a line shows the local time as the time stamp's own format gives it,
// and the thread that wrote it.
TEST(LogFileClockTest, ALineShowsTheLocalTimeAndItsThread)
{
    LogFolder folder;
    TLogFile log;
    log.SetFileName(folder / "test.log");
    log.SetEnabled(true);
    char thread[32];
    // The expected rest of the line after the time: the thread part, the level tag and the
    // message.
    std::snprintf(thread, sizeof thread, "] [%.8llu] [ INFO] x", static_cast<unsigned long long>(::gettid()));
    // Retries up to ten times, because a line written across a second boundary cannot be checked
    // against one stamp.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const LogTime before = TLogFile::LocalNow();
        log.Info("x");
        const LogTime after = TLogFile::LocalNow();
        const std::string stamp = TLogFile::GetTimeStamp(before);
        // The first 19 characters run up to the seconds. If they differ, before and after lie in
        // different seconds.
        if (stamp.substr(0, 19) != TLogFile::GetTimeStamp(after).substr(0, 19))
            continue; // a second began meanwhile: the line may show either
        const std::string line = ReadLines(folder / "test.log").back();
        ASSERT_EQ(line.size(), 24 + std::string(thread).size()) << line;
        // Up to the dot before the milliseconds, the line matches the stamp taken before the
        // write.
        EXPECT_EQ(line.substr(0, 21), "[" + stamp.substr(0, 20)) << "up to the second";
        // Since both readings fall in one second, the line's milliseconds must lie between them.
        const int ms = std::stoi(line.substr(21, 3));
        EXPECT_GE(ms, before.millisecond) << line;
        EXPECT_LE(ms, after.millisecond) << line;
        EXPECT_EQ(line.substr(24), thread);
        return;
    }
    FAIL() << "every line was written across a second";
}

TEST_F(LogFileTest, EachLevelWritesOneLineWithItsTag)
{
    log.Trace("t");
    log.Info("i");
    log.Error("e");
    log.Debug("d");
    log.Error("failed", std::runtime_error("boom"));
    const std::string h = kFixedHeader;
    // Every tag is the same width and every line ends with CR LF. The exception form adds the
    // exception's message after a space, without brackets.
    EXPECT_EQ(Bytes(), h + "[TRACE] t\r\n" + h + "[ INFO] i\r\n" + h + "[ERROR] e\r\n" + h + "[DEBUG] d\r\n" +
                                       h + "[ERROR] failed boom\r\n");
}

TEST_F(LogFileTest, ParameterFormsAppendListAndValueTexts)
{
    // The list form puts the values in brackets after the name. A text with a control code is
    // quoted in pieces, null gives NULL and true gives True.
    log.Info("Open", {1, "a\rb", nullptr, true});
    log.Debug("GetValue", TLogValue(2.5));
    // An empty string in the list gives '', and a trailing text value follows '=' quoted.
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
    // Puts a locale with a decimal comma in force for the rest of the test.
    const lorvik::testing::ScopedCLocale russian(lorvik::testing::kRussianLocale);
    ASSERT_TRUE(russian.Active()) << "scripts/install-deps generates " << lorvik::testing::kRussianLocale;
    // 46370.597858796296 has more digits than the 15 kept, so it is rounded to 46370.5978587963.
    // 1e-20 keeps its exponent form, and commas appear only as list separators.
    log.Debug("GetValue", {2.5, -0.125, 1e-20}, 46370.597858796296);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string(kFixedHeader) + "[DEBUG] GetValue(2.5, -0.125, 1e-20)=46370.5978587963");
}

TEST_F(LogFileTest, WritesTheSystemCodePage)
{
    // The UTF-8 message is written in the system code page, one byte per letter, while the header
    // stays ASCII.
    log.Info("Нет связи");
    EXPECT_EQ(Bytes(), std::string(kFixedHeader) + "[ INFO] \xCD\xE5\xF2 \xF1\xE2\xFF\xE7\xE8\r\n");
}

TEST_F(LogFileTest, MasksSecretsInEveryLine)
{
    // SetPassword folds to "setpassword", which contains "password", so the value after ':'
    // becomes ***.
    log.Debug("SetPassword: 30");
    log.Info("Login", {"user"});
    // '1234' is followed by ',', so only the quoted value is replaced and Port=5 stays as it is.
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
    // A disabled log does not even create the file.
    EXPECT_FALSE(fs::exists(fileName));
    log.SetEnabled(true);
    log.Info("shown");
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(LogFileTest, NewFileIsReadableByItsOwnerOnly)
{
    log.Info("first");
    // Masking with perms::all ignores set-id and sticky bits, so only the owner's read and write
    // bits may remain.
    EXPECT_EQ(fs::status(fileName).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(LogFileTest, AppendsToAnExistingFile)
{
    log.Info("first");
    // Disabling closes the file. Re-enabling then opens it again for appending, so the first line
    // survives.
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
    EXPECT_FALSE(fs::exists(fileName));
    EXPECT_EQ(ReadLines(other), std::vector<std::string>{std::string(kFixedHeader) + "[ INFO] new"});
}

TEST_F(LogFileTest, CreatesOneMissingFolderLevel)
{
    // One missing folder level is created on opening, but two levels are not.
    const std::string nested = folder / "logs/app.log";
    log.SetFileName(nested);
    log.Info("x");
    EXPECT_TRUE(fs::exists(nested));

    const std::string tooDeep = folder / "a/b/app.log";
    log.SetFileName(tooDeep);
    log.Info("dropped"); // a file that cannot be opened drops the line without failing
    EXPECT_FALSE(fs::exists(tooDeep));
}

TEST_F(LogFileTest, NoFileNameDropsLines)
{
    log.SetFileName("");
    EXPECT_NO_THROW(log.Info("nowhere"));
}

TEST(LogFileKillTest, LinesAreInTheFileWhenTheProcessIsKilledRightAfterTheCall)
{
    LogFolder folder;
    const std::string fileName = folder / "killed.log";
    // The child writes three lines and then kills itself with SIGKILL, so no destructor or exit
    // handler runs. Each line must already be in the file when its call returns.
    const auto statuses = RunInChildProcesses(1, [&](int) {
        TLogFile log;
        UseFixedHeader(log);
        log.SetFileName(fileName);
        log.SetEnabled(true);
        log.Info("first");
        log.Trace("second");
        log.Debug("last words");
        ::raise(SIGKILL);
    });
    ASSERT_EQ(statuses.size(), 1u);
    // Checks that the child died by the signal rather than by some exit, so the file reflects the
    // kill.
    ASSERT_TRUE(WIFSIGNALED(statuses[0]) && WTERMSIG(statuses[0]) == SIGKILL) << statuses[0];
    const std::string h = kFixedHeader;
    EXPECT_EQ(ReadBytes(fileName), h + "[ INFO] first\r\n" + h + "[TRACE] second\r\n" + h + "[DEBUG] last words\r\n");
}

// Writes one line long enough to take the file past 1 MiB.
void WriteOverOneMiB(TLogFile& log)
{
    // 1048576 bytes alone pass a limit of 1 MiB, so with SetMaxFileSize(1) this write is followed
    // by a rotation.
    log.Info(std::string(1048576, 'x'));
}

TEST_F(LogFileTest, RotationShiftsNumberedCopies)
{
    // Copies 1 to 3 already exist with known contents, to show each one shifting up by one.
    for (int n = 1; n <= 3; ++n) std::ofstream(fileName + "." + std::to_string(n)) << "copy " << n;
    log.SetMaxFileSize(1);
    log.SetMaxFileCount(3);
    log.Info("start");
    WriteOverOneMiB(log);
    log.Info("after rotation");

    EXPECT_EQ(ReadBytes(fileName + ".3"), "copy 2"); // copy 3 deleted, 2 -> 3
    EXPECT_EQ(ReadBytes(fileName + ".2"), "copy 1");
    // The big line and the line before it end up in copy 1, and the file starts again with the
    // next line.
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
    // With only copy 2 present, it moves to copy 3 and nothing takes its place. The new copy 1 is
    // the rotated file.
    EXPECT_FALSE(fs::exists(fileName + ".2"));
    EXPECT_EQ(ReadBytes(fileName + ".3"), "copy 2");
    // The rotation follows the write that passed the limit, so the file is recreated empty.
    EXPECT_EQ(fs::file_size(fileName), 0u);
}

TEST_F(LogFileTest, NoRotationWithoutCopiesOrBelowThreshold)
{
    struct Case {
        const char* name;
        int maxSize;
        int maxCount;
    };
    // A copy count of 0 or a size of 0 each switches rotation off.
    const Case cases[] = {{"copy count 0: the file grows", 1, 0}, {"size 0: never rotate", 0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh file. Removing it and toggling Enabled drops the old
        // descriptor, so the next line creates the file anew.
        fs::remove(fileName);
        log.SetEnabled(false);
        log.SetEnabled(true);
        log.SetMaxFileSize(c.maxSize);
        log.SetMaxFileCount(c.maxCount);
        WriteOverOneMiB(log);
        log.Info("more");
        EXPECT_GT(fs::file_size(fileName), 1048576u);
        EXPECT_FALSE(fs::exists(fileName + ".1"));
    }
}

// Both log objects on the file stand for two processes: each holds a descriptor of its own.
TEST_F(LogFileTest, AWriterFollowsTheFileAnotherRotatedWithoutRotatingItAgain)
{
    TLogFile other;
    UseFixedHeader(other);
    other.SetFileName(fileName);
    other.SetEnabled(true);
    for (TLogFile* each : {&log, &other}) {
        each->SetMaxFileSize(1);
        each->SetMaxFileCount(3);
    }
    other.Info("other before");
    // log rotates, and other keeps its descriptor of the renamed file, now copy 1.
    WriteOverOneMiB(log); // the file becomes copy 1
    // other's line still goes to the file it holds. That file's size past the limit makes other
    // reopen the name instead of rotating again, so no copy 2 appears.
    other.Info("other into copy 1"); // the file it holds; the size it sees there sends it on
    other.Info("other next");
    log.Info("log next");

    EXPECT_FALSE(fs::exists(fileName + ".2")); // copy 1 was not rotated again
    const std::string h = kFixedHeader;
    const auto copy = ReadLines(fileName + ".1");
    ASSERT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy[0], h + "[ INFO] other before");
    EXPECT_EQ(copy[2], h + "[ INFO] other into copy 1");
    EXPECT_EQ(Lines(), (std::vector<std::string>{h + "[ INFO] other next", h + "[ INFO] log next"}));
}

TEST_F(LogFileTest, AnIdleWriterFollowsTheRotatedFileBeforeItWritesAgain)
{
    LogTime now = kFixedTime;
    TLogFile other;
    for (TLogFile* each : {&log, &other}) {
        each->SetHeaderSource([&now] { return now; }, [] { return std::uint64_t{1234}; });
        each->SetFileName(fileName);
        each->SetEnabled(true);
        each->SetMaxFileSize(1);
        // With one copy, the second big write deletes copy 1, which is the very file other still
        // holds open.
        each->SetMaxFileCount(1);
    }
    other.Info("other before");
    WriteOverOneMiB(log);
    WriteOverOneMiB(log); // the file the other holds was copy 1, and is gone now
    // other writes a second later. Its line must land in the current file, not in the deleted one.
    now.second += 1;
    other.Info("other a second later");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], TLogFile::GetLineHeader(now, 1234) + "[ INFO] other a second later");
}

// Writer w's lines "writer w line n" + padding; every fifth one an error line.
void WriteNumbered(TLogFile& log, int writer, int count, const std::string& padding)
{
    for (int n = 0; n < count; ++n) {
        const std::string text = "writer " + std::to_string(writer) + " line " + std::to_string(n) + padding;
        if (n % 5 == 4)
            log.Error(text);
        else
            log.Info(text);
    }
}

// The lines of several writers: every one whole, at its level, none lost, each writer's in order.
void ExpectAllLines(const std::vector<std::string>& lines, int writers, int perWriter)
{
    std::map<int, int> next;
    const std::string header = kFixedHeader;
    for (const auto& line : lines) {
        ASSERT_EQ(line.compare(0, header.size(), header), 0) << line;
        // The 8 skips the level tag: "[ INFO] " and "[ERROR] " are both eight characters.
        const char* text = line.c_str() + header.size() + 8;
        int writer = -1, number = -1, used = 0;
        // %n stores how many characters the words and numbers took, so everything after them is
        // the padding.
        ASSERT_EQ(std::sscanf(text, "writer %d line %d%n", &writer, &number, &used), 2) << line;
        const std::string_view padding(text + used);
        // The padding must be empty or a space followed by dots only. A line that is torn or
        // merged with another fails here.
        ASSERT_TRUE(padding.empty() || (padding[0] == ' ' && padding.find_first_not_of('.', 1) == padding.npos))
            << line;
        ASSERT_EQ(line.substr(header.size(), 8), number % 5 == 4 ? "[ERROR] " : "[ INFO] ") << line;
        // Each writer's numbers must arrive in order from 0, with none skipped or repeated.
        ASSERT_EQ(number, next[writer]) << "writer " << writer;
        ++next[writer];
    }
    // Every writer must appear, and each must have written all its lines.
    ASSERT_EQ(static_cast<int>(next.size()), writers);
    for (const auto& [writer, count] : next) EXPECT_EQ(count, perWriter) << "writer " << writer;
}

// Copies from the oldest on, then the file itself.
std::vector<std::string> LinesOfAllCopies(const std::string& fileName, int copies)
{
    std::vector<std::string> lines;
    // Reads from the highest copy down to the file itself, so the lines come oldest first and each
    // writer's order holds across rotations.
    for (int n = copies; n >= 0; --n) {
        const auto part = ReadLines(n ? fileName + "." + std::to_string(n) : fileName);
        lines.insert(lines.end(), part.begin(), part.end());
    }
    return lines;
}

void WriteFromThreads(TLogFile& log, int threads, int perThread, const std::string& padding)
{
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([&log, t, perThread, &padding] { WriteNumbered(log, t, perThread, padding); });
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
    ASSERT_FALSE(Lines().empty());
    // With a copy count of 2 only copy 1 is expected. Its lines and the file's must hold every
    // line, and the missing copy 2 confirms a single rotation.
    ExpectAllLines(LinesOfAllCopies(fileName, 1), 2, 5000);
    EXPECT_FALSE(fs::exists(fileName + ".2"));
}

// Host processes sharing one log, as 1C sessions on one computer do.
std::vector<int> WriteFromProcesses(int processes, const std::string& fileName, int perProcess,
                                    const std::string& padding, int maxFileCount)
{
    return RunInChildProcesses(processes, [&](int child) {
        TLogFile log;
        UseFixedHeader(log);
        log.SetFileName(fileName);
        // Rotation at 1 MiB when copies are kept. Without copies the size is 0 as well, which
        // leaves rotation off.
        log.SetMaxFileSize(maxFileCount ? 1 : 0);
        log.SetMaxFileCount(maxFileCount);
        log.SetEnabled(true);
        WriteNumbered(log, child, perProcess, padding);
    });
}

TEST(LogFileProcessesTest, ProcessesSharingTheFileLoseNoLine)
{
    for (const int processes : {2, 3, 4}) {
        SCOPED_TRACE(std::to_string(processes) + " processes");
        LogFolder folder;
        const std::string fileName = folder / "shared.log";
        // Every child must exit with status 0 before the lines are checked.
        ASSERT_EQ(WriteFromProcesses(processes, fileName, 2000, "", 0), std::vector<int>(processes, 0));
        ExpectAllLines(ReadLines(fileName), processes, 2000);
    }
}

TEST(LogFileProcessesTest, ProcessesSharingTheFileRotateEachFileOnce)
{
    LogFolder folder;
    const std::string fileName = folder / "shared.log";
    // About 4.4 MB in all: some four rotations while all four write; no copy is dropped.
    constexpr int kProcesses = 4;
    constexpr int kLines = 3000;
    ASSERT_EQ(WriteFromProcesses(kProcesses, fileName, kLines, " " + std::string(300, '.'), 20),
              std::vector<int>(kProcesses, 0));
    int copies = 0;
    while (fs::exists(fileName + "." + std::to_string(copies + 1))) ++copies;
    EXPECT_GE(copies, 3);
    for (int n = 1; n <= copies; ++n) {
        // Rotated when past the limit, and only once: a second rotation would leave a copy all but empty.
        EXPECT_GT(fs::file_size(fileName + "." + std::to_string(n)), 1048576u) << "copy " << n;
    }
    // The current file is rotated once it passes the limit, so it never stays above it.
    EXPECT_LE(fs::file_size(fileName), 1048576u);
    ExpectAllLines(LinesOfAllCopies(fileName, copies), kProcesses, kLines);
}

TEST(LogFileSingletonTest, OneInstancePerProcessOffByDefault)
{
    TLogFile* seen[2] = {};
    std::thread a([&] { seen[0] = &GetLogFile(); });
    std::thread b([&] { seen[1] = &GetLogFile(); });
    a.join();
    b.join();
    // Both threads and the main thread get the same instance from GetLogFile.
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], &GetLogFile());
    // It starts disabled, with rotation off and no copies kept.
    EXPECT_FALSE(GetLogFile().Enabled());
    EXPECT_EQ(GetLogFile().MaxFileSize(), 0);
    EXPECT_EQ(GetLogFile().MaxFileCount(), 0);
}

} // namespace
} // namespace common::testing
