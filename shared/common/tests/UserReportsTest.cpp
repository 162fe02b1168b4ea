// Reports about the program's files, as the user sees them: each in a warning box once, from the
// message loop (never under the store's lock nor on the thread that made it), and none once the
// reports have ended.
#include "Dialogs.h"
#include "RegistryKey.h"
#include "UserReports.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace common;

namespace {

void Turn()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

TEST(UserReports, ADamagedSettingsFileIsShownOnceFromTheMessageLoop)
{
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/Lorvik"));
    {
        QFile f(dir.path() + "/Lorvik/registry.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[A]\nB=\"str:left open\n");
    }
    RecordingDialogs dialogs;
    ScopedDialogs scope(dialogs);
    QWidget window;
    {
        TUserReports reports;
        reports.SetWindow(&window);
        { RegistryKey key(QStringLiteral("\\A")); }
        EXPECT_TRUE(dialogs.messages.empty()) << "not under the store's lock";
        Turn();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(dialogs.messages[0].text.contains(dir.path() + "/Lorvik/registry.ini")) << dialogs.messages[0].text.toStdString();

        // A report from a worker thread is shown on this one, and the same text only once.
        std::function<void()> fromWorker = [&] { reports.Report(QStringLiteral("Файл состояния")); };
        std::thread(fromWorker).join();
        std::thread(fromWorker).join();
        Turn();
        ASSERT_EQ(dialogs.messages.size(), 2u);
        EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("Файл состояния"));

        // Not yet shown when the reports end: dropped.
        reports.Report(QStringLiteral("поздно"));
    }
    Turn();
    EXPECT_EQ(dialogs.messages.size(), 2u);
    // The store reports to the error output again.
    {
        QFile f(dir.path() + "/Lorvik/registry.ini");
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("C=int:1\n");
    }
    { RegistryKey key(QStringLiteral("\\A")); }
    Turn();
    EXPECT_EQ(dialogs.messages.size(), 2u);
    qputenv("XDG_CONFIG_HOME", saved);
}

} // namespace
