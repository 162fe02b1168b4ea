// The files Quorbin cannot use reach its window, each once: a read-only settings file, a damaged
// slip parameter file, a virtual register's state moved aside; and a settings file that cannot be
// written when the window closes.
#include "Quorbin.h"
#include "ShellFixture.h"
#include "TestParams.h"
#include "UserReports.h"

#include <QCoreApplication>
#include <QFile>

#include <fstream>
#include <sys/stat.h>

namespace quorbin::testing {
namespace {

class FileReports : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetParamsFileName(dir_ / "quorbin.dat");
        std::filesystem::create_directories(dir_ / "config/Lorvik");
        std::ofstream(Settings()) << "[Other]\nValue=int:1\n";
    }
    void TearDown() override
    {
        ::chmod(Settings().c_str(), 0600);
        ShellTest::TearDown();
        FreeTestParams();
        SetParamsFileName({});
    }
    std::string Settings() const { return dir_ / "config/Lorvik/registry.ini"; }
    int Shown(const char* text) const
    {
        return static_cast<int>(std::count_if(dialogs.messages.begin(), dialogs.messages.end(), [&](const auto& m) {
            return m.text.contains(QString::fromUtf8(text)) && m.icon == QMessageBox::Warning;
        }));
    }
    // The reports wait for the message loop.
    static void Turn()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
};

TEST_F(FileReports, EachFileThatCannotBeUsedIsShownOnceInTheWindow)
{
    ASSERT_EQ(::chmod(Settings().c_str(), 0444), 0);
    std::ofstream(dir_ / "quorbin.dat") << "{ not the slip parameters";
    std::filesystem::create_directories(dir_ / "state");
    std::ofstream(dir_ / "state/COM1.state") << "not a state\n";

    common::TUserReports reports;
    AttachFileReports(reports);
    Open();
    reports.SetWindow(window.get());
    const std::size_t atOpen = dialogs.messages.size();
    TestParams();
    EXPECT_EQ(Driver().GetECRStatus(), 0) << "the register starts from factory settings";
    EXPECT_EQ(dialogs.messages.size(), atOpen) << "shown from the message loop, never under the store's lock";
    Turn();
    EXPECT_EQ(Shown("Не удалось сохранить настройки в файл"), 1);
    EXPECT_EQ(Shown("Файл параметров"), 1);
    EXPECT_EQ(Shown("Виртуальная ККТ не прочитала сохраненное состояние"), 1);
    EXPECT_EQ(dialogs.messages.size(), 3u);

    // Once: the same report again shows nothing more.
    const std::size_t shown = dialogs.messages.size();
    reports.Report(dialogs.messages.front().text);
    Turn();
    EXPECT_EQ(dialogs.messages.size(), shown);
}

// The slip pages are made on first need; the file is read as the window starts all the same, so
// a run that shows none of them still tells of a file it cannot use while it runs.
TEST_F(FileReports, ASlipParameterFileThatDoesNotLoadIsShownThoughNoSlipPageIs)
{
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"damaged", "{ not the slip parameters"},
        {"newer", R"({"format": "quorbin-slip-params", "version": 2, "SlipClose": ["1"], "SlipOpen": ["1"],
                     "SlipDiscountCharge": ["1"], "SlipConfigure": ["1"], "SlipRegistration": ["1"]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_ / "aside");
        std::filesystem::create_directories(dir_ / "aside");
        SetParamsFileName(dir_ / "aside/quorbin.dat");
        std::ofstream(dir_ / "aside/quorbin.dat") << c.text;
        dialogs.messages.clear();
        {
            common::TUserReports reports;
            AttachFileReports(reports);
            Open();
            reports.SetWindow(window.get());
            Turn();
            EXPECT_EQ(Shown("Файл параметров"), 1) << "while the window runs";
            Close();
        }
        FreeTestParams();
        EXPECT_EQ(dialogs.messages.size(), 1u);
        // Kept aside under another name, and the defaults written in its place.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "aside"), {}), 2);
    }
}

TEST_F(FileReports, ASettingsFileThatCannotBeWrittenWhenTheWindowClosesIsShown)
{
    common::TUserReports reports;
    AttachFileReports(reports);
    Open();
    Turn();
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(::chmod(Settings().c_str(), 0444), 0);
    Close();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QString::fromUtf8("Не удалось сохранить настройки в файл")));
}

} // namespace
} // namespace quorbin::testing
