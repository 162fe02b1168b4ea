/*
 * Tests of the serial port list: parsing a COM number out of a friendly name, filling the list
 * from names filtered by USB and other kinds, and filling it from a port map. The map test opens a
 * real pseudo-terminal so that one mapped target exists and another does not, which checks that
 * only present targets are listed.
 */
#include "QtPrinters.h"
#include "SerialPorts.h"

#include <VontelTesting.h>

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

namespace pellingo {
namespace {

TEST(SerialPorts, ComNumberFromFriendlyName)
{
    struct Case {
        const char* name;
        int number;
    };
    // Only a well-formed "(COMn)" yields a number. A wrong letter, letters in place of digits, a
    // missing closing bracket, no digits at all, and a name that also carries a bracketed LPT part
    // all give -1.
    const Case cases[] = {
        {"USB Serial Port (COM7)", 7},
        {"Communications Port (COM12)", 12},
        {"Printer Port (LPT1)", -1},
        {"USB Serial Port (COMx)", -1},
        {"USB Serial Port (COM7", -1},
        {"No port here", -1},
        {"Port (COM)", -1},
        {"Odd (LPT1) name (COM3)", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComNumberFromFriendlyName(QString::fromLatin1(c.name)), c.number);
    }
}

TEST(SerialPorts, FillKeepsPortsByKind)
{
    const QStringList names = {"USB Serial Port (COM7)  ", "Communications Port (COM1)", "Printer Port (LPT1)",
                               "USB Serial Port (COMx)"};
    struct Case {
        bool usb, other;
        std::vector<int> numbers;
    };
    // Each case holds usb, other and the expected numbers. Both flags false keeps the same ports
    // as both true, and the "COMx" name is never listed.
    const Case cases[] = {{true, true, {7, 1}}, {false, false, {7, 1}}, {true, false, {7}}, {false, true, {1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.usb << c.other);
        TSerialPorts ports;
        ports.FillFromNames(names, c.usb, c.other);
        std::vector<int> numbers;
        for (const TSerialPortRec& p : ports) numbers.push_back(p.ComNumber);
        EXPECT_EQ(numbers, c.numbers);
    }
    TSerialPorts ports;
    ports.FillFromNames(names, true, true);
    EXPECT_EQ(ports[0].Name, "COM7");
    EXPECT_EQ(ports[0].FriendlyName, "USB Serial Port (COM7)") << "right-trimmed";
    EXPECT_EQ(ports.IndexOfComNumber(1), 1);
    EXPECT_EQ(ports.IndexOfComNumber(2), -1);
}

class SerialPortsFromMap : public vontel::testing::IsolatedState {};

TEST_F(SerialPortsFromMap, ListsThePortMap)
{
    int master = -1, slave = -1;
    char path[64] = {};
    // openpty gives a slave path that really exists, so COM5's target is present.
    ASSERT_EQ(::openpty(&master, &slave, path, nullptr, nullptr), 0);
    common::PortMap map;
    map.SetTarget(5, path);
    map.SetTarget(9, "/dev/ttyUSB97"); // not present: not listed
    TSerialPorts ports;
    ports.Fill(true, true, map);
    // Two ports come back: COM1 ahead of COM5, even though this test sets only 5 and 9. COM9 is
    // left out because its target is absent.
    ASSERT_EQ(ports.size(), 2);
    EXPECT_EQ(ports[0].ComNumber, 1);
    EXPECT_EQ(ports[0].FriendlyName, "Virtual Cash Register COM1 (COM1)");
    EXPECT_EQ(ports[1].ComNumber, 5);
    EXPECT_EQ(ports[1].FriendlyName, QStringLiteral("Communications Port %1 (COM5)").arg(path));
    ::close(master);
    ::close(slave);
    EXPECT_EQ(FriendlyNameOf(3, common::PortMap::ParseTarget(3, "/dev/ttyUSB0")), "USB Serial Port /dev/ttyUSB0 (COM3)");
}

} // namespace
} // namespace pellingo
