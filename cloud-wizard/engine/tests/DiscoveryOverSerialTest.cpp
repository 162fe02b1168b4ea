// The search end to end: the driver's own port list and serial link, and the emulator program on a
// pseudo-terminal answering only at its own rate, as a real device does.
#include "EngineTesting.h"

#include "AnnouncementListener.h"
#include "EmulatorProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

using namespace nimbar;
using namespace nimbar::testing;

namespace {

class NimbarDiscoveryOverSerial : public EngineTest {};

TEST_F(NimbarDiscoveryOverSerial, FindsTheEmulatorAtItsRateAndReadsIt)
{
    // The device's own rate is 4800 bit/s (index 1), the second the search tries.
    emu::EmulatorProcess emulator(
        {"--protocol", "classic", "--baud", "1", "--com", "7", "--name", "nimbar", "--state-dir", dir_ / "state"});
    CreateEngine(false, std::nullopt);

    EXPECT_GE(engine->FindDevices(), 2) << "the emulator and the in-process register of COM1";
    const TNimbarDevicesList& list = engine->DevicesList();
    int found = -1;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Objects(i).ComPortNum == 7)
            found = i;
    ASSERT_GE(found, 0);
    EXPECT_EQ(list.Strings(found), u"COM7  : Виртуальная ККТ Лорвик"_qs);
    EXPECT_EQ(list.Objects(found).Baudrate, 1);
    int attempts = 0;
    for (const auto& [text, replace] : events.status)
        attempts += text.startsWith(u"Порт: COM7 "_qs) && text.contains(u"Скорость"_qs);
    EXPECT_EQ(attempts, 2) << "115200 went unanswered, 4800 found it";

    // Selecting it connects over the line again; the device data comes from the emulator.
    engine->setCurrentDeviceParametersIndex(found);
    ASSERT_TRUE(engine->LoadDataFromKKM()) << engine->FromDriverErrorToText().toStdString();
    EXPECT_EQ(engine->CurrentDeviceLodedData().SN, u"0012345678901234"_qs);
    EXPECT_EQ(engine->CurrentDeviceLodedData().MonitoringSettings.ZarnTimeout, 120);
}

TEST_F(NimbarDiscoveryOverSerial, ReachesAnAnnouncedRegisterByItsAddress)
{
    // The register announces itself to the wizard's listener; the driver's computer name stays
    // empty, so the register is reached by the announced address only.
    CreateEngine(false, QString());
    AnnouncementListener listener([this](const QByteArray& datagram, const QString& sender) {
        engine->OnUdpPacket(datagram, sender);
    });
    ASSERT_TRUE(listener.Start(0, QHostAddress::LocalHost)) << listener.ErrorString().toStdString();
    emu::EmulatorProcess emulator({"--tcp", "0", "--announce", std::to_string(listener.LocalPort()), "--name",
                                   "netnimbar", "--state-dir", dir_ / "state"});
    const QString port = QString::fromStdString(emulator.SlavePath()).section(':', 1);
    // The search forgets what came before it: while it waits on the virtual clock, the window's
    // messages run until the register's next announcement (one a second) has been heard.
    clock->onProcessMessages = [this] {
        QDeadlineTimer deadline(3000);
        while (engine->TcpDevList().isEmpty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };

    ASSERT_EQ(engine->FindDevices(), 1);
    const TNimbarDevicesList& list = engine->DevicesList();
    EXPECT_EQ(list.Objects(0).ConnectionType, 6);
    EXPECT_EQ(list.Objects(0).Url, u"127.0.0.1"_qs);
    EXPECT_EQ(QString::number(list.Objects(0).PortNum), port);
    EXPECT_EQ(list.Strings(0), u"127.0.0.1:"_qs + port + u" Виртуальная ККТ Лорвик"_qs);
    std::vector<QString> found;
    for (const auto& [text, modify, type] : events.devices)
        if (modify == 0)
            found.push_back(text);
    EXPECT_EQ(found, std::vector<QString>{u" Виртуальная ККТ Лорвик №0012345678901234  127.0.0.1:"_qs + port});

    // Selected, it is read over the network.
    engine->setCurrentDeviceParametersIndex(0);
    ASSERT_TRUE(engine->LoadDataFromKKM()) << engine->FromDriverErrorToText().toStdString();
    EXPECT_EQ(engine->CurrentDeviceLodedData().SN, u"0012345678901234"_qs);
}

} // namespace
