// A network register that stops answering, end to end: the emulator program serves over TCP and
// announces itself, the wizard finds it, then the emulator is stopped (SIGSTOP) and the wizard goes
// on to read it. The driver's call waits for the register's time-out, many seconds; meanwhile the
// window keeps taking its messages, "Нет" to the cancel question keeps the wizard waiting, and "Да"
// ends the wait and the wizard at once.
#include "EngineTesting.h"

#include "Navigation.h"
#include "RadioCheckList.h"
#include "frmNimbar.h"
#include "pages/FindDevicesPage.h"

#include "ErrorLog.h"

#include "EmulatorProcess.h"

#include "PortMap.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <csignal>
#include <sys/wait.h>

using namespace nimbar;
using namespace nimbar::testing;

namespace {

class NimbarFrozenRegister : public EngineTest {};

// A UDP port free at the moment, for the announcements.
quint16 FreeUdpPort()
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress::LocalHost, 0))
        return 0;
    return probe.localPort();
}

TEST_F(NimbarFrozenRegister, TheWindowAnswersAndCancelEndsTheWait)
{
    const quint16 announcements = FreeUdpPort();
    ASSERT_NE(announcements, 0);
    // The emulator is the only register: COM1 leads nowhere.
    common::PortMap().SetTarget(1, "/dev/nimbar-absent");
    const std::string stateDir = dir_ / "state";
    emu::EmulatorProcess emulator({"--tcp", "0", "--announce", std::to_string(announcements), "--name", "nimbar-frozen",
                                   "--state-dir", stateDir});
    // Whatever happens below, the emulator runs again, so that it can be ended.
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{emulator.Pid()};

    TfrmNimbar::Options options;
    options.programDir = QString::fromStdString(dir_ / "program");
    ASSERT_TRUE(QDir().mkpath(options.programDir));
    options.engineDeps = [this] {
        TNimbar::Deps deps = DefaultEngineDeps();
        deps.clock = clock;
        return deps;
    };
    options.announcementPort = announcements;
    auto window = std::make_unique<TfrmNimbar>(options);
    // Time is virtual for the engine's own waits; the search waits for the emulator's first
    // announcement for real, as the window's listener takes it.
    clock->onProcessMessages = [&window] {
        QCoreApplication::processEvents();
        if (window->ActivePageIndex() != kFindDevicesPage ||
            !window->PageAs<TFindDevicesPage>(kFindDevicesPage).ListenerActive())
            return;
        if (!QTest::qWaitFor([&window] { return !window->Engine().TcpDevList().isEmpty(); }, 5000))
            ADD_FAILURE() << "no announcement from the emulator";
    };
    window->show();
    window->ForwardButton()->click();
    ASSERT_EQ(window->ActivePageIndex(), kFindDevicesPage);
    ASSERT_EQ(window->PageAs<TFindDevicesPage>(kFindDevicesPage).DeviceList().count(), 1);
    ASSERT_TRUE(window->ForwardButton()->isEnabled());

    ASSERT_EQ(::kill(emulator.Pid(), SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(emulator.Pid(), &status, WUNTRACED), emulator.Pid());
    ASSERT_TRUE(WIFSTOPPED(status));

    // While the call waits: a timer of the window keeps running; a first cancel is answered "Нет",
    // a later one "Да".
    int ticksWhileWaiting = 0;
    bool answeredNo = false;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        if (!window || !window->IsBusy() || window->ActivePageIndex() != kCurrentDevicePage)
            return;
        ++ticksWhileWaiting;
        if (ticksWhileWaiting == 10) {
            dialogs.answers = {QMessageBox::No};
            window->CancelButton()->click();
            answeredNo = window->isVisible() && window->IsBusy();
        } else if (ticksWhileWaiting == 20) {
            dialogs.answers = {QMessageBox::Yes};
            window->CancelButton()->click();
        }
    });
    heartbeat.start(20);
    window->ForwardButton()->click();
    heartbeat.stop();

    EXPECT_TRUE(answeredNo) << "\"Нет\" keeps the wizard waiting for the register";
    EXPECT_EQ(ticksWhileWaiting, 20) << "the window took its messages while the call waited";
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->HasEngine());
    ASSERT_EQ(dialogs.messages.size(), 2u) << "the two questions, and no error about the register";
    EXPECT_EQ(dialogs.messages[1].text, u"Прервать работу мастера настройки?"_qs);
    // Ended by the cancel, not by the driver's time-out.
    EXPECT_TRUE(window->Log().ReadText().contains(u"APP EXCEPT Ожидание ответа кассы прервано"_qs))
        << window->Log().ReadText().toStdString();

    // The register wakes: the call given up on ends on its thread.
    ::kill(emulator.Pid(), SIGCONT);
    window.reset();
    EXPECT_EQ(emulator.Stop(), 0);
}

} // namespace
