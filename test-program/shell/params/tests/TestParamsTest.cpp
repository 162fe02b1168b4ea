// The slip parameter store and its file.
#include "DriverTypes.h"
#include "FileUtils.h"
#include "TestParams.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QFile>
#include <csignal>
#include <sys/resource.h>

using namespace quorbin;

namespace {

// Each test gets its own temporary directory, so the file does not exist until a store writes it.
class TestParamsFile : public ::testing::Test {
protected:
    std::string file() const { return (dir.path() + "/quorbin.dat").toStdString(); }

    // Fills all five lists, with the values that a line-based format would break.
    static void Fill(TTestParams& params)
    {
        // An empty value, quotes, an embedded CR LF, a backslash, JSON-like text and outer spaces
        // each test a value that a line-based or unescaped format would lose.
        params.SlipClose() = {"1", "", "Шрифт \"ИТОГ\"", "a\r\nb"};
        params.SlipOpen() = {"2", "\\"};
        params.SlipDiscountCharge() = {"3"};
        params.SlipConfigure() = {"4", "{\"json\": 1}"};
        params.SlipRegistration() = {"5", "  spaced  "};
    }

    QTemporaryDir dir;
};

} // namespace

// The inner scope matters: the store's destructor saves the file, which the reread then loads.
// expected is made with an empty path only to hold the Fill values for comparison.
TEST_F(TestParamsFile, RoundTripKeepsEveryListUnchanged)
{
    {
        TTestParams params(file());
        EXPECT_FALSE(params.ParamsLoaded()) << "no file yet";
        Fill(params);
    }
    TTestParams reread(file());
    TTestParams expected("");
    Fill(expected);
    EXPECT_TRUE(reread.ParamsLoaded());
    EXPECT_EQ(reread.SlipClose(), expected.SlipClose());
    EXPECT_EQ(reread.SlipOpen(), expected.SlipOpen());
    EXPECT_EQ(reread.SlipDiscountCharge(), expected.SlipDiscountCharge());
    EXPECT_EQ(reread.SlipConfigure(), expected.SlipConfigure());
    EXPECT_EQ(reread.SlipRegistration(), expected.SlipRegistration());
}

// Clearing one list makes the reread report not loaded, even though the other lists are still
// read.
TEST_F(TestParamsFile, OneEmptyListMeansNotLoaded)
{
    {
        TTestParams params(file());
        Fill(params);
        params.SlipConfigure().clear();
    }
    TTestParams reread(file());
    EXPECT_FALSE(reread.ParamsLoaded());
    EXPECT_EQ(reread.SlipClose().size(), 4) << "the lists that were there are read";
}

// Every case must be refused: empty, not JSON, cut short, a wrong format tag, version 2, a number
// where text is expected, and a list missing.
TEST_F(TestParamsFile, DamagedFilesLoadNothing)
{
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "SlipClose=1"},
        {"cut short", R"({"format": "quorbin-slip-params", "version": 1, "SlipClose": ["1")"},
        {"another format", R"({"format": "other", "version": 1})"},
        {"a newer version", R"({"format": "quorbin-slip-params", "version": 2})"},
        {"a list of numbers",
         R"({"format":"quorbin-slip-params","version":1,"SlipClose":[1],"SlipOpen":["1"],"SlipDiscountCharge":["1"],"SlipConfigure":["1"],"SlipRegistration":["1"]})"},
        {"a list missing",
         R"({"format":"quorbin-slip-params","version":1,"SlipClose":["1"],"SlipOpen":["1"],"SlipDiscountCharge":["1"],"SlipConfigure":["1"]})"},
    };
    QStringList reports;
    // The lambda refers to the local list, so the reporter is reset at the end before that list
    // goes away.
    TTestParams::SetReporter([&](const QString& text) { reports << text; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        common::WriteFileData(file(), c.content);
        reports.clear();
        {
            TTestParams damaged(file());
            EXPECT_FALSE(damaged.ParamsLoaded());
            EXPECT_TRUE(damaged.SlipClose().isEmpty());
            EXPECT_TRUE(damaged.SlipOpen().isEmpty());
        }
        // Kept under another name and reported; the defaults went into a new file.
        ASSERT_EQ(reports.size(), 1);
        // Section 3 between double quotes is the text inside the report's second quoted string,
        // taken as the path the file was moved to.
        const QString aside = reports[0].section(u'"', 3, 3);
        EXPECT_TRUE(aside.startsWith(QString::fromStdString(file()) + ".damaged-")) << reports[0].toStdString();
        EXPECT_EQ(common::ReadFileData(aside.toStdString()), c.content);
        // Opening again loads the default file that was written, so no second report arrives.
        TTestParams fresh(file());
        EXPECT_TRUE(reports.size() == 1) << "the new file loads";
        QFile::remove(aside);
    }
    TTestParams::SetReporter({});
}

TEST_F(TestParamsFile, FailedWriteKeepsTheOldFile)
{
    {
        TTestParams params(file());
        Fill(params);
    }
    const std::string old = common::ReadFileData(file());
    {
        TTestParams params(file());
        // 1000 strings of 100 characters come to about 100 kB, far above the 4096-byte limit.
        params.SlipClose() = QStringList(1000, QString(100, u'x'));
        // A file size limit below the new content makes the write fail half-way, as a full disk does.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
        rlimit small = previous;
        small.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved = params.Save();
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_FALSE(saved);
        EXPECT_EQ(common::ReadFileData(file()), old);
        params.SlipClose() = {"1"}; // the destructor's save then succeeds with a small list
    }
    TTestParams reread(file());
    EXPECT_TRUE(reread.ParamsLoaded());
    EXPECT_EQ(reread.SlipClose(), QStringList{"1"});
}

// A file beside the program is copied into the user's folder once; a second call returns the same
// name without copying again, even after that file changes. TestParams returns one object each
// time, and FreeTestParams saves it so the next one reads the value back.
TEST(TestParamsStore, ProcessWideStoreInTheUsersDataFolderTakingOverTheOneBesideTheProgram)
{
    const std::string beside = common::GetModulePath() + "quorbin_params_tests.dat";
    common::WriteFileData(beside, "{\"earlier\": 7}");
    const std::string name = GetParamsFileName();
    std::remove(beside.c_str());
    EXPECT_EQ(name, common::GetUserLorvikPath() + "/quorbin_params_tests.dat");
    EXPECT_EQ(common::ReadFileData(name), "{\"earlier\": 7}") << "copied once";
    common::WriteFileData(beside, "other");
    EXPECT_EQ(GetParamsFileName(), name);
    EXPECT_EQ(common::ReadFileData(name), "{\"earlier\": 7}") << "not copied again";
    std::remove(beside.c_str());
    TTestParams& first = TestParams();
    EXPECT_EQ(&TestParams(), &first);
    first.SlipOpen() = {"1"};
    FreeTestParams();
    EXPECT_EQ(TestParams().SlipOpen(), QStringList{"1"}) << "freeing saved the file";
    FreeTestParams();
    std::remove(name.c_str());
}
