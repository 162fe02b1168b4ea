// The search end to end: the driver's own port list and serial link, and the emulator program on a
// pseudo-terminal answering only at its own rate, as a real device does.
#include "EngineTesting.h"

#include "EmulatorProcess.h"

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

} // namespace
