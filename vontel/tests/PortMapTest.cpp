#include "EError.h"
#include "PortMap.h"
#include "ResultCodes.h"
#include "Vontel.h"
#include "VontelTesting.h"

#include <gtest/gtest.h>

using common::PortMap;
using common::PortTarget;

namespace {

class PortMapTest : public vontel::testing::IsolatedState {};

TEST_F(PortMapTest, DefaultsAndEntries)
{
    PortMap map;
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
    EXPECT_EQ(PortMap().Target(2).name, "bench");
    EXPECT_EQ(PortMap().Target(5).path, "/dev/pts/7");
    EXPECT_EQ(PortMap().Target(1).kind, PortTarget::Kind::Device);
    map.SetTarget(1, "");
    EXPECT_EQ(PortMap().Target(1).kind, PortTarget::Kind::Virtual);
}

TEST_F(PortMapTest, EntriesThatCouldEscapeTheStateFolderAreRefused)
{
    PortMap map;
    EXPECT_THROW(map.SetTarget(2, "virtual:../../etc/x"), common::EError);
    EXPECT_THROW(map.SetTarget(2, "relative/path"), common::EError);
    EXPECT_THROW(map.SetTarget(300, "virtual"), common::EError);
    // A hand-edited file is checked as it is read.
    EXPECT_EQ(PortMap::ParseTarget(2, "virtual:a/b").kind, PortTarget::Kind::Invalid);
    EXPECT_EQ(PortMap::ParseTarget(2, "virtual:.hidden").kind, PortTarget::Kind::Invalid);
}

TEST_F(PortMapTest, PortNumbersListVirtualAndExistingDevices)
{
    PortMap map;
    map.SetTarget(7, "virtual:seven");
    map.SetTarget(9, dir_ / "no-such-device");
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
    EXPECT_EQ(vontel::ToUtf8(drv.ResultCodeDescription()), "Порт недоступен: " + path + ": No such file or directory");
    // Another failure does not keep the path.
    drv.setComNumber(1);
    drv.setLinkProvider([](const vontel::ConnectionParams&, vontel::Integer& error) -> std::shared_ptr<vontel::Link> {
        error = vontel::rc::PortUnavailable;
        return nullptr;
    });
    EXPECT_EQ(drv.GetECRStatus(), vontel::rc::PortUnavailable);
    EXPECT_EQ(vontel::ToUtf8(drv.ResultCodeDescription()), "Порт недоступен");
}

} // namespace
