/*
 * Tests of the order and values of the table writes that send wired, RNDIS and Wi-Fi settings to a
 * scripted register, and of how the wired settings are read back. The fixture builds on
 * ScriptedDevice: Writes keeps only the logged write calls, and Static gives one fixed
 * static-address setup that each test changes as it needs. A failing write is checked to end the
 * sequence with the driver's code and description.
 */
#include "NetworkSettings.h"
#include "ScriptedDevice.h"

#include <gmock/gmock.h>

namespace pellingo {
namespace {

using ::testing::ElementsAreArray;

class NetworkSettings : public testing::ScriptedDevice {
protected:
    // Every field is a number unless the script says otherwise, so each value write asks first.
    std::vector<std::string> Writes() const
    {
        // A prefix test: rfind from position 0 matches only lines that begin with "write ", so
        // other logged calls drop out.
        std::vector<std::string> writes;
        for (const std::string& line : Log())
            if (line.rfind("write ", 0) == 0) writes.push_back(line);
        return writes;
    }
    // DHCP keeps its default here; the tests that need it on set it themselves.
    static WiredSettings Static()
    {
        WiredSettings s;
        s.IP = {192, 168, 0, 5};
        s.Gateway = {192, 168, 0, 1};
        s.Mask = {255, 255, 255, 0};
        // The DNS is set so that the static tests can show it is never written.
        s.DNS = {8, 8, 8, 8};
        s.TCPPort = 7778;
        return s;
    }
};

// With DHCP on, the twelve address octets are skipped but the mode, the port and the final field
// are still written.
TEST_F(NetworkSettings, EthernetWithDHCPWritesOnlyTheAddressMode)
{
    WiredSettings s = Static();
    s.DHCP = true;
    WriteEthernetSettings(drv, s);
    EXPECT_THAT(Writes(), ElementsAreArray({"write 21.1.3=1", "write 21.1.6=0", "write 16.1.1=0", "write 21.1.4=7778",
                                            "write 21.1.9=0"}));
}

TEST_F(NetworkSettings, EthernetStaticWritesTwelveOctetsAndNeverTheDNS)
{
    WriteEthernetSettings(drv, Static());
    EXPECT_THAT(Writes(),
                ElementsAreArray({"write 21.1.3=1", "write 21.1.6=0", "write 16.1.1=1", "write 16.1.3=192",
                                  "write 16.1.4=168", "write 16.1.5=0", "write 16.1.6=5", "write 16.1.7=192",
                                  "write 16.1.8=168", "write 16.1.9=0", "write 16.1.10=1", "write 16.1.11=255",
                                  "write 16.1.12=255", "write 16.1.13=255", "write 16.1.14=0", "write 21.1.4=7778",
                                  "write 21.1.9=0"}));
}

// RNDIS writes the same 17 writes as static Ethernet, whatever DHCP says; only the last one
// differs, 21.1.9=1 instead of 0.
TEST_F(NetworkSettings, RNDISIsStaticWithRNDISOn)
{
    WiredSettings s = Static();
    s.DHCP = true; // the RNDIS page has no DHCP box: ignored
    WriteRNDISSettings(drv, s);
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 17u);
    EXPECT_EQ(writes[2], "write 16.1.1=1");
    EXPECT_EQ(writes[3], "write 16.1.3=192");
    EXPECT_EQ(writes[15], "write 21.1.4=7778");
    EXPECT_EQ(writes[16], "write 21.1.9=1");
}

// Wi-Fi writes its values as text, puts the port last, and writes 22.1.1=0 when DHCP is on and
// 22.1.1=1 when it is off.
TEST_F(NetworkSettings, WiFiWithAndWithoutDHCP)
{
    WiFiSettings s;
    s.SSID = "Магазин";
    s.Password = "secret";
    s.DHCP = true;
    s.IP = "10.0.0.9";
    s.Mask = "255.0.0.0";
    s.Gateway = "10.0.0.1";
    s.DNS = "10.0.0.2";
    s.TCPPort = 7779;
    WriteWiFiSettings(drv, s);
    EXPECT_THAT(Writes(), ElementsAreArray({"write 21.1.3=1", "write 21.1.6=1", "write 21.1.7=Магазин",
                                            "write 21.1.8=secret", "write 22.1.1=0", "write 21.1.9=0",
                                            "write 21.1.4=7779"}));
    // Clears the log, so the second list holds only the second run's writes.
    reg().Reset();
    s.DHCP = false;
    WriteWiFiSettings(drv, s);
    EXPECT_THAT(Writes(), ElementsAreArray({"write 21.1.3=1", "write 21.1.6=1", "write 21.1.7=Магазин",
                                            "write 21.1.8=secret", "write 22.1.1=1", "write 22.1.2=10.0.0.9",
                                            "write 22.1.3=255.0.0.0", "write 22.1.4=10.0.0.1", "write 22.1.5=10.0.0.2",
                                            "write 21.1.9=0", "write 21.1.4=7779"}));
}

TEST_F(NetworkSettings, ReadsTheWiredTableAsOctets)
{
    // Eighteen answers are queued, one for each read in turn: the mode flag (1 reads as not DHCP),
    // four octets each for address, gateway, mask and DNS, then the port.
    for (int v : {1, 192, 168, 1, 20, 192, 168, 1, 1, 255, 255, 255, 0, 77, 88, 8, 8, 7780})
        reg().Answer("ReadTable", 0, {{"ValueOfFieldInteger", vontel::Integer{v}}});
    const WiredSettings s = ReadWiredSettings(drv);
    EXPECT_FALSE(s.DHCP);
    EXPECT_EQ(s.IP, (Octets{192, 168, 1, 20}));
    EXPECT_EQ(s.Gateway, (Octets{192, 168, 1, 1}));
    EXPECT_EQ(s.Mask, (Octets{255, 255, 255, 0}));
    EXPECT_EQ(s.DNS, (Octets{77, 88, 8, 8}));
    EXPECT_EQ(s.TCPPort, 7780);
}

TEST_F(NetworkSettings, AFailingWriteStopsWithTheDriversError)
{
    // The first two writes succeed and the third fails with code 51, so the message is built from
    // that code and the description.
    reg().Answer("WriteTable", 0);
    reg().Answer("WriteTable", 0);
    reg().Answer("WriteTable", 51, {{"ResultCodeDescription", vontel::FromUtf8("Некорректный параметр")}});
    try {
        WriteEthernetSettings(drv, Static());
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Ошибка 51, Некорректный параметр");
    }
    EXPECT_EQ(Writes().size(), 3u) << "nothing after the failing write";
}

} // namespace
} // namespace pellingo
