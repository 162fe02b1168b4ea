/*
 * Tests the port map, which turns a COM number into a virtual register name or a device path and
 * keeps its entries in an ini file under the config folder that IsolatedState points
 * XDG_CONFIG_HOME at. Each PortMap object reads the file again, so a fresh PortMap() after
 * SetTarget shows what reached disk. The driver is checked through the map as well. An entry it
 * cannot use, or a device it cannot open, comes back as PortUnavailable with a description naming
 * the cause. keepConnection carries connection settings from one driver object to the next through
 * a file.
 */
#include "ConnectionStore.h"
#include "EError.h"
#include "FileUtils.h"
#include "PortMap.h"
#include "ResultCodes.h"
#include "Vontel.h"
#include "VontelTesting.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using common::PortMap;
using common::PortTarget;

namespace {

class PortMapTest : public vontel::testing::IsolatedState {};

TEST_F(PortMapTest, DefaultsAndEntries)
{
    PortMap map;
    // The file sits under the config folder that SetUp made. With no file, COM1 is a virtual
    // register named COM1 and COM3 is the device /dev/ttyS2, while 0 and 257 fall outside the
    // numbers the map takes.
    EXPECT_EQ(map.fileName(), dir_ / "config/Lorvik/ports.ini");
    EXPECT_EQ(map.Target(1).kind, PortTarget::Kind::Virtual);
    EXPECT_EQ(map.Target(1).name, "COM1");
    EXPECT_EQ(map.Target(3).kind, PortTarget::Kind::Device);
    EXPECT_EQ(map.Target(3).path, "/dev/ttyS2");
    EXPECT_EQ(map.Target(0).kind, PortTarget::Kind::Invalid);
    EXPECT_EQ(map.Target(257).kind, PortTarget::Kind::Invalid);

    map.SetTarget(2, "virtual:bench");
    map.SetTarget(5, "/dev/pts/7");
    map.SetTarget(1, "/dev/ttyUSB0");
    // Fresh objects are used here so each value is read back from the file rather than from the
    // map that wrote it.
    EXPECT_EQ(PortMap().Target(2).name, "bench");
    EXPECT_EQ(PortMap().Target(5).path, "/dev/pts/7");
    EXPECT_EQ(PortMap().Target(1).kind, PortTarget::Kind::Device);
    // Setting an empty target removes the entry, so COM1 goes back to its default virtual
    // register.
    map.SetTarget(1, "");
    EXPECT_EQ(PortMap().Target(1).kind, PortTarget::Kind::Virtual);
}

TEST_F(PortMapTest, AnEmptyEntryIsReportedNotTakenForTheDefault)
{
    PortMap map;
    map.SetTarget(5, "/dev/pts/7");
    map.SetTarget(5, "");
    // Removing an entry leaves no line behind, nor a section with nothing in it.
    EXPECT_EQ(common::ReadFileData(map.fileName()), "");
    // An empty value written by hand stays an entry, so it makes the port Invalid instead of
    // falling back to the default, and it drops COM1 from PortNumbers.
    common::WriteFileData(map.fileName(), "[Ports]\nCOM1=\nCOM5=\n");
    EXPECT_EQ(map.Target(1).kind, PortTarget::Kind::Invalid);
    EXPECT_EQ(map.Target(5).kind, PortTarget::Kind::Invalid);
    auto numbers = map.PortNumbers();
    EXPECT_EQ(std::find(numbers.begin(), numbers.end(), 1), numbers.end());
    // A new driver is on COM1 by default, so its status call meets the empty entry and the
    // description names it.
    vontel::Vontel drv;
    EXPECT_EQ(drv.GetECRStatus(), vontel::rc::PortUnavailable);
    EXPECT_EQ(vontel::ToUtf8(drv.ResultCodeDescription()), "Порт недоступен: Пустая запись COM1 в карте портов");
}

TEST_F(PortMapTest, EntriesThatCouldEscapeTheStateFolderAreRefused)
{
    PortMap map;
    // SetTarget throws on a virtual name that climbs out with .., on a relative device path and on
    // a port number out of range.
    EXPECT_THROW(map.SetTarget(2, "virtual:../../etc/x"), common::EError);
    EXPECT_THROW(map.SetTarget(2, "relative/path"), common::EError);
    EXPECT_THROW(map.SetTarget(300, "virtual"), common::EError);
    // A hand-edited file is checked as it is read.
    EXPECT_EQ(PortMap::ParseTarget(2, "virtual:a/b").kind, PortTarget::Kind::Invalid);
    // For a slash or a leading dot in the name, ParseTarget gives Invalid instead of throwing.
    EXPECT_EQ(PortMap::ParseTarget(2, "virtual:.hidden").kind, PortTarget::Kind::Invalid);
}

TEST_F(PortMapTest, PortNumbersListVirtualAndExistingDevices)
{
    PortMap map;
    map.SetTarget(7, "virtual:seven");
    map.SetTarget(9, dir_ / "no-such-device");
    // PortNumbers lists the default COM1 and the virtual COM7, but leaves out COM9 because its
    // device path does not exist.
    auto numbers = map.PortNumbers();
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), 1), numbers.end());
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), 7), numbers.end());
    EXPECT_EQ(std::find(numbers.begin(), numbers.end(), 9), numbers.end());
}

TEST_F(PortMapTest, APortThatCannotBeOpenedNamesTheDevicePathTried)
{
    const std::string path = dir_ / "no-such-device";
    PortMap().SetTarget(4, path);
    vontel::Vontel drv;
    drv.setComNumber(4);
    EXPECT_EQ(drv.GetECRStatus(), vontel::rc::PortUnavailable);
    // The system's reason in the user's language: "Нет такого файла или каталога" under ru_RU.
    EXPECT_EQ(vontel::ToUtf8(drv.ResultCodeDescription()), "Порт недоступен: " + path + ": " + std::strerror(ENOENT));
    // Another failure does not keep the path.
    drv.setComNumber(1);
    // The provider reports failure by setting the error out-parameter and returning no link, so no
    // device path is involved.
    drv.setLinkProvider([](const vontel::ConnectionParams&, vontel::Integer& error) -> std::shared_ptr<vontel::Link> {
        error = vontel::rc::PortUnavailable;
        return nullptr;
    });
    EXPECT_EQ(drv.GetECRStatus(), vontel::rc::PortUnavailable);
    EXPECT_EQ(vontel::ToUtf8(drv.ResultCodeDescription()), "Порт недоступен");
}

TEST_F(PortMapTest, TheConnectionSetUpComesBackInTheNextDriverObject)
{
    PortMap().SetTarget(5, "virtual:five");
    const std::string file = vontel::DefaultConnectionFile();
    {
        // The inner scope ends this object before the next one reads the file, so the settings
        // made here must be in the file by then. A new keepConnection object starts from COM1.
        vontel::Vontel drv;
        drv.keepConnection(file);
        EXPECT_EQ(drv.ComNumber(), 1);
        drv.setComNumber(5);
        drv.setBaudRate(3);
        drv.setTimeout(250);
        EXPECT_EQ(drv.Connect(), 0);
    }
    // Without keepConnection an object ignores the file and keeps the default COM1.
    vontel::Vontel plain;
    EXPECT_EQ(plain.ComNumber(), 1);
    vontel::Vontel drv;
    drv.keepConnection(file);
    EXPECT_EQ(drv.ComNumber(), 5);
    EXPECT_EQ(drv.BaudRate(), 3);
    EXPECT_EQ(drv.Timeout(), 250);
    EXPECT_EQ(drv.GetECRStatus(), 0);

    // A hand-edited value that is no number or out of range is skipped.
    common::WriteFileData(file, "[Connection]\nComNumber=900\nBaudRate=x\nTimeout=70\n");
    // ComNumber=900 is out of range and BaudRate=x is not a number, so both stay at their defaults
    // of 1 and 6, while Timeout=70 is taken.
    vontel::Vontel edited;
    edited.keepConnection(file);
    EXPECT_EQ(edited.ComNumber(), 1);
    EXPECT_EQ(edited.BaudRate(), 6);
    EXPECT_EQ(edited.Timeout(), 70);
}

} // namespace
