// The device search and selection, over the driver object wired to a ScriptedRegister (serial and
// network phases, with the announcements arriving while the search waits) and to the in-process
// virtual register through the port map.
#include "EngineTesting.h"

#include "Cp1251.h"
#include "PortMap.h"
#include "ResultCodes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace nimbar;
using namespace nimbar::testing;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

namespace {

// The model name is held as CP1251 bytes, and the device list shows it decoded as "ККТ-Тест".
const std::string kModel = common::Utf8ToCp1251("ККТ-Тест");

class NimbarDiscovery : public EngineTest {
protected:
    // Scripts the two answers a found device must give: the model through ExchangeBytes, then the
    // serial number.
    void ScriptDevice(std::string_view model = kModel)
    {
        reg->Answer("ExchangeBytes", 0, {{"TransferBytes", DeviceTypeAnswer(model)}});
        reg->Answer("ReadSerialNumber", 0, {{"SerialNumber", vontel::Text(u"0001234")}});
    }
    // The journal's sets and calls of one serial attempt, from its first Disconnect.
    static std::vector<std::string> Attempt(int baud, int port, int connectResult)
    {
        // The rate is the driver's index: 6 is shown as 115200 bit/s, and 1, 2 and 3 as 4800, 9600
        // and 19200, in the order the search tries them.
        return {"call Disconnect=0",
                "call Disconnect=0",
                "set BaudRate=" + std::to_string(baud),
                "set Timeout=230",
                "set Password=30",
                "set ComNumber=" + std::to_string(port),
                "call Connect2=" + std::to_string(connectResult)};
    }
};

TEST_F(NimbarDiscovery, ADeviceAtTheSecondRateAndAPortThatAnswersNothing)
{
    CreateEngine(true, u"COM1\r\nCOM2\r\nNUL\r\n"_qs);
    // Connect2 fails, then succeeds, then keeps failing; calls past the third still get -1, which
    // is why every COM2 attempt fails.
    reg->Codes("Connect2", {-1, 0, -1});
    ScriptDevice();

    EXPECT_EQ(engine->FindDevices(), 1);

    const TNimbarDevicesList& list = engine->DevicesList();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Strings(0), u"COM1  : ККТ-Тест"_qs);
    EXPECT_EQ(list.Objects(0).ConnectionType, kConnectionSerial);
    EXPECT_EQ(list.Objects(0).ComPortNum, 1);
    EXPECT_EQ(list.Objects(0).Baudrate, 1) << "read back from the driver: 4800 bit/s";
    // The search fills the list but selects nothing; a selection is made only through
    // setCurrentDeviceParametersIndex.
    EXPECT_EQ(engine->CurrentDeviceParametersIndex(), -1);

    // COM1: 115200 fails, 4800 answers (the model query, then the serial number); COM2: four
    // rates; NUL has no number and is never opened.
    std::vector<std::string> expected = {"call Disconnect=0", "set ConnectionType=0"};
    // Once 4800 answers on COM1, its remaining rates are skipped and the search goes on to COM2.
    for (auto part : {Attempt(6, 1, -1), Attempt(1, 1, 0)})
        expected.insert(expected.end(), part.begin(), part.end());
    expected.insert(expected.end(), {"set BinaryConversion=1", "set TransferBytes=FC", "call ExchangeBytes=0",
                                     "call ReadSerialNumber=0", "call Disconnect=0"});
    for (int baud : {6, 1, 2, 3}) {
        auto part = Attempt(baud, 2, -1);
        expected.insert(expected.end(), part.begin(), part.end());
    }
    std::vector<std::string> lines = Lines();
    // Only the serial part of the journal is compared; the network phase's lines after it are cut
    // off.
    lines.resize(std::min(lines.size(), expected.size()));
    EXPECT_EQ(lines, expected);
    // Two attempts on COM1 plus four on COM2 make 6; NUL never reaches Connect2.
    EXPECT_EQ(reg->CallsOf("Connect2").size(), 6u);

    // The flag is false for the first line of each port and for the start of the network phase,
    // and true for each line that follows it.
    EXPECT_THAT(events.status,
                ElementsAre(std::pair(u"Порт: COM1   Скорость: 115200 бод ..."_qs, false),
                            std::pair(u"Порт: COM1    - Не найдено"_qs, true),
                            std::pair(u"Порт: COM1   Скорость: 4800 бод ..."_qs, true),
                            std::pair(u"Порт: COM2   Скорость: 115200 бод ..."_qs, false),
                            std::pair(u"Порт: COM2    - Не найдено"_qs, true),
                            std::pair(u"Порт: COM2   Скорость: 4800 бод ..."_qs, true),
                            std::pair(u"Порт: COM2    - Не найдено"_qs, true),
                            std::pair(u"Порт: COM2   Скорость: 9600 бод ..."_qs, true),
                            std::pair(u"Порт: COM2    - Не найдено"_qs, true),
                            std::pair(u"Порт: COM2   Скорость: 19200 бод ..."_qs, true),
                            std::pair(u"Порт: COM2    - Не найдено"_qs, true),
                            std::pair(u"Поиск в сети..."_qs, false), std::pair(u"Поиск в сети завершен"_qs, true)));
    EXPECT_THAT(events.devices, ElementsAre(std::tuple(u" ККТ-Тест №0001234 COM1  "_qs, kDeviceFound, kConnectionSerial),
                                            std::tuple(QString(), kNetworkPhase, -1),
                                            std::tuple(QString(), kSearchEnded, -1)));
    EXPECT_EQ(events.portLists, std::vector<QString>{u"COM1\r\nCOM2\r\nNUL\r\n"_qs});
    ASSERT_FALSE(events.progress.empty());
    // The total is four rates for each of the three listed ports plus 7 units for the network
    // phase: 4 × 3 + 7 = 19.
    EXPECT_EQ(events.progress.front(), std::pair(-1, 4 * 3 + 7));
    // Only the attempts actually made are advanced: 2 on COM1 and 4 on COM2 plus the 7 network
    // units give 13, not 19.
    EXPECT_EQ(events.advanced(), 2 + 4 + 7) << "one unit per attempt, then the whole network budget";
}

TEST_F(NimbarDiscovery, AModelAnswerOfEightBytesOrFewerIsNoDevice)
{
    CreateEngine(true, u"COM3\r\n"_qs);
    // The answer is eight hex pairs, so no rate yields a device even though each one connects.
    reg->Answer("ExchangeBytes", 0, {{"TransferBytes", vontel::Text(u"FC 00 00 04 01 01 10 00")}});
    EXPECT_EQ(engine->FindDevices(), 0);
    EXPECT_EQ(reg->CallsOf("ExchangeBytes").size(), 4u) << "every rate connects and is asked";
    EXPECT_TRUE(reg->CallsOf("ReadSerialNumber").empty());
    // Entry 1 is the line that follows the first rate's attempt on COM3.
    EXPECT_EQ(events.status.at(1), std::pair(u"Порт: COM3    - Не найдено"_qs, true));
}

TEST_F(NimbarDiscovery, TheNetworkPhaseStartsTwelveSecondsAfterTheSearchBegan)
{
    struct Case {
        const char* name;
        int serialMs; // how long each serial attempt takes
        qint64 networkStartsAt;
    };
    // One port: four attempts.
    const Case cases[] = {{"short serial phase", 750, 12000}, {"serial phase over 12 s", 5000, 20000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events = {};
        reg->Reset();
        CreateEngine(true, u"COM1\r\n"_qs);
        reg->Codes("Connect2", {-1});
        qint64 networkAt = -1;
        // Replacing the device callback lets the test record the virtual time at which the
        // network-phase event arrives.
        engine->setOnFindDevicesEventNewDev([&](const QString&, const TDeviceParameters*, std::uint8_t modify) {
            if (modify == kNetworkPhase)
                networkAt = clock->now;
        });
        int attempts = 0;
        engine->setOnFindDevicesEventStatus([&](const QString& text, bool) {
            if (text.contains(u"Скорость"_qs)) {
                ++attempts;
                // Each status line for a rate stands for one attempt, so the virtual clock is
                // moved on by one attempt's duration there.
                clock->now += c.serialMs;
            }
        });
        const qint64 start = clock->now;
        EXPECT_EQ(engine->FindDevices(), 0);
        EXPECT_EQ(attempts, 4);
        EXPECT_GE(networkAt - start, c.networkStartsAt);
        EXPECT_LT(networkAt - start, c.networkStartsAt + 1000);
    }
}

TEST_F(NimbarDiscovery, CancelInTheMiddleStopsThePortLoopAndTheSearch)
{
    CreateEngine(true, u"COM1\r\nCOM2\r\nCOM3\r\n"_qs);
    reg->Codes("Connect2", {-1});
    // onProcessMessages runs each time the engine lets window messages run; the cancel is set once
    // the second Connect2 has been made.
    clock->onProcessMessages = [&] {
        // The user confirms cancel while the second attempt runs.
        if (reg->CallsOf("Connect2").size() == 2)
            engine->setCancelOper(true);
    };
    EXPECT_EQ(engine->FindDevices(), 0);
    EXPECT_EQ(reg->CallsOf("Connect2").size(), 2u) << "no port and no rate after the cancel";
    // The virtual clock stays under 1000 ms, so the network wait did not spend any of its seconds.
    EXPECT_LT(clock->now, 1000) << "the network wait ends at once";
    EXPECT_TRUE(reg->CallsOf("Connect").empty()) << "no announced device is connected";
    ASSERT_FALSE(events.devices.empty());
    EXPECT_EQ(std::get<1>(events.devices.back()), kSearchEnded);
}

TEST_F(NimbarDiscovery, NetworkPhaseConnectsEachAnnouncedDeviceOnce)
{
    CreateEngine(true, QString());
    // The announcements arrive while the search waits; the third repeats the first in another case.
    clock->onProcessMessages = [&] {
        // The announcements are delivered only at virtual 1000 ms, that is, during the network
        // wait.
        if (clock->now != 1000)
            return;
        engine->OnUdpPacket("KKT SN:0001; IP:127.0.0.1; port:7778\r\n", u"127.0.0.1"_qs);
        engine->OnUdpPacket("KKT SN:0002; IP:127.0.0.2; port:7779", u"127.0.0.2"_qs);
        engine->OnUdpPacket("kkt sn:0001; ip:127.0.0.1; port:7778", u"127.0.0.1"_qs);
        engine->OnUdpPacket("KKT SN:0003; IP:127.0.0.3; port:7780", u"127.0.0.9"_qs); // spoofed
        engine->OnUdpPacket("KKT SN:0004; IP:127.0.0.4; port:7781", u"127.0.0.4"_qs);
    };
    // Of the three accepted announcements, devices 0001 and 0002 connect and 0004 fails, giving 2
    // found. The lowercase repeat and the spoofed one never become entries, which leaves three in
    // TcpDevList.
    reg->Codes("Connect", {0, 0, -1}); // the third device does not connect
    ScriptDevice();

    EXPECT_EQ(engine->FindDevices(), 2);
    EXPECT_EQ(engine->TcpDevList().size(), 3);
    const auto connects = reg->CallsOf("Connect");
    ASSERT_EQ(connects.size(), 3u);

    const std::vector<std::string> lines = Lines();
    const auto sets = [&](const std::string& property) {
        std::vector<std::string> values;
        for (const std::string& l : lines)
            if (l.rfind("set " + property + "=", 0) == 0)
                values.push_back(l.substr(5 + property.size()));
        return values;
    };
    EXPECT_EQ(sets("IPAddress"), (std::vector<std::string>{"127.0.0.1", "127.0.0.2", "127.0.0.4"}));
    EXPECT_EQ(sets("TCPPort"), (std::vector<std::string>{"7778", "7779", "7781"}));
    // The first 0 is the serial setting made at the start of the search; each network device then
    // sets 6.
    EXPECT_EQ(sets("ConnectionType"), (std::vector<std::string>{"0", "6", "6", "6"}));
    EXPECT_EQ(sets("UseIPAddress"), (std::vector<std::string>{"True", "True", "True"}));
    EXPECT_TRUE(sets("Timeout").empty()) << "the network phase keeps the driver's time-out";

    const TNimbarDevicesList& list = engine->DevicesList();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(0), u"127.0.0.1:7778 ККТ-Тест"_qs);
    EXPECT_EQ(list.Objects(0).ConnectionType, kConnectionTcp);
    EXPECT_EQ(list.Objects(0).PortNum, 7778) << "read back from the driver";
    EXPECT_EQ(list.Objects(0).Url, u"127.0.0.1"_qs);
    EXPECT_THAT(events.devices, IsSupersetOf({std::tuple(u" ККТ-Тест №0001234  127.0.0.1:7778"_qs, kDeviceFound, kConnectionTcp)}));
    EXPECT_EQ(events.advanced(), 7) << "the budget: one unit a second of the wait, the rest after the phase";
}

TEST_F(NimbarDiscovery, SelectionConfiguresTheDriverForTheDevice)
{
    CreateEngine(true, u"COM4\r\n"_qs);
    clock->onProcessMessages = [&] {
        if (clock->now == 1000)
            engine->OnUdpPacket("KKT SN:0001; IP:127.0.0.1; port:7778", u"127.0.0.1"_qs);
    };
    ScriptDevice();
    ASSERT_EQ(engine->FindDevices(), 2);

    struct Case {
        const char* name;
        int index;
        std::vector<std::string> lines;
    };
    // An index outside the list only reconnects with the driver's current settings and leaves the
    // previous selection in place.
    const Case cases[] = {
        {"serial device", 0,
         {"call Disconnect=0", "set Password=30", "set ConnectionType=0", "set BaudRate=6", "set ComNumber=4",
          "set Timeout=230", "call Connect=0"}},
        {"network device", 1,
         {"call Disconnect=0", "set Password=30", "set ConnectionType=6", "set Timeout=10000", "set TCPPort=7778",
          "set IPAddress=127.0.0.1", "call Connect=0"}},
        {"outside the list", 2, {"call Connect=0"}},
        {"negative", -1, {"call Connect=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal->clear();
        engine->setCurrentDeviceParametersIndex(c.index);
        EXPECT_EQ(Lines(), c.lines);
    }
    EXPECT_EQ(engine->CurrentDeviceParametersIndex(), 1) << "the last valid selection";
}

TEST_F(NimbarDiscovery, WithoutADriverTheEngineStillComesUpAndItsOperationsRaise)
{
    // The hook makes every driver creation throw, so the engine is built without a driver and
    // shows exactly one critical message.
    vontel::ScopedCreateHook hook([](vontel::Vontel&) { throw vontel::CreateError("not registered"); });
    TNimbar::Deps deps;
    deps.createObject = DefaultDriverFactory();
    deps.clock = clock;
    TNimbar noDriver(std::move(deps));
    EXPECT_FALSE(noDriver.HasDriver());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, u"Ошибка!"_qs);
    EXPECT_EQ(dialogs.messages[0].text, u"Ошибка загрузки драйвера кассы"_qs);
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
    Connect(noDriver);

    EXPECT_THROW(noDriver.FindDevices(), EDriverMissing);
    ASSERT_EQ(events.devices.size(), 1u);
    // Even when FindDevices throws, it still reports kSearchEnded.
    EXPECT_EQ(std::get<1>(events.devices.front()), kSearchEnded) << "the end of the search is told after an error too";
    EXPECT_THROW(noDriver.LoadDataFromKKM(), EDriverMissing);
    EXPECT_EQ(noDriver.DataToReport().left(10), u"   -------"_qs) << "what needs no device still works";
}

TEST_F(NimbarDiscovery, FindsTheVirtualRegistersOfThePortMap)
{
    // The driver's own port list and links: COM1 and COM5 lead to virtual registers.
    common::PortMap().SetTarget(5, "virtual:second");
    CreateEngine(false, std::nullopt);
    EXPECT_EQ(engine->FindDevices(), 2);
    const TNimbarDevicesList& list = engine->DevicesList();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(0), u"COM1  : Виртуальная ККТ Лорвик"_qs);
    EXPECT_EQ(list.Strings(1), u"COM5  : Виртуальная ККТ Лорвик"_qs);
    EXPECT_EQ(list.Objects(1).ComPortNum, 5);
    // Index 6 is the first rate the search tries, so this register answered at once.
    EXPECT_EQ(list.Objects(1).Baudrate, 6) << "found at the first rate";
    EXPECT_THAT(events.portLists.front().split(u"\r\n"_qs, Qt::SkipEmptyParts), IsSupersetOf({u"COM1"_qs, u"COM5"_qs}));
}

} // namespace
