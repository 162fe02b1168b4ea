// The device operations as the driver sees them: the journal of sets and calls for each, with the
// register's answers scripted; and the same operations against the in-process virtual register.
#include "EngineTesting.h"

#include "DeviceReport.h"
#include "Registry.h"
#include "ResultCodes.h"

#include <QCoreApplication>
#include <QPointer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace nimbar;
using namespace nimbar::testing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

// Fixture whose engine is built in SetUp with the default wiring: the driver talks to the scripted
// register and reports the single port COM1. Tests that need another wiring reset the engine and
// call CreateEngine again.
class NimbarOperations : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        CreateEngine();
    }
    // The values written to table 23, as "field=value", in order.
    std::vector<std::string> Table23Writes() const { return nimbar::testing::Table23Writes(*reg); }
    // Scripts the reads of LoadDataFromKKM: table 23 of the given field count.
    void ScriptDeviceData(int table23Fields)
    {
        // LoadDataFromKKM copies these three Connect outputs into EcrSoftVersion, EcrSoftBild and
        // EcrSoftDate of the record.
        reg->Answer("Connect", 0,
                    {{"ECRSoftVersion", vontel::Text(u"A.4")}, {"ECRBuild", vontel::Integer{1012}},
                     {"ECRSoftDate", vontel::DateFromParts(2024, 3, 1)}});
        // The serial number keeps its inner space in SN, as the test checks.
        reg->Answer("ReadSerialNumber", 0, {{"SerialNumber", vontel::Text(u"0001 234")}});
        // The field count decides whether the engine reads field 12 of table 23; the tests pass 12
        // or 11.
        reg->Answer("GetTableStruct", 0, {{"FieldNumber", vontel::Integer{table23Fields}}});
        // The reads in the order the engine makes them.
        const std::vector<vontel::Integer> values = {0, 8, 8, 4, 4};
        // Traced against Reads(): 0 answers (14,1), which makes IsSD_Card() true, and 8, 8, 4, 4
        // answer (16,15) to (16,18), which become the DNS bytes.
        for (vontel::Integer v : values)
            reg->Answer("ReadTable", 0, {{"ValueOfFieldInteger", v}});
        // The one string read is (23,11), which becomes UIN.
        reg->Answer("ReadTable", 0, {{"ValueOfFieldString", vontel::Text(u"UIN-77")}});
        std::vector<vontel::Integer> monitoring = {1, 300};
        // The hide-flag answer (23,12) is queued only for a 12-field table. With 11 fields the
        // engine does not make that read, so queuing it there would shift every later value by one
        // read.
        if (table23Fields >= 12)
            monitoring.push_back(1);
        // These answer (23,1), (23,3) and (23,5): ZarnEnabled 0, ZarnTimeout 120, ZarnUpgrade 1.
        monitoring.insert(monitoring.end(), {0, 120, 1});
        for (vontel::Integer v : monitoring)
            reg->Answer("ReadTable", 0, {{"ValueOfFieldInteger", v}});
    }
    // (table, field) of every ReadTable call.
    std::vector<std::pair<int, int>> Reads() const
    {
        // Built from the recorded calls, so it reflects the engine's real order of reads and not
        // the script's.
        std::vector<std::pair<int, int>> reads;
        for (const auto& call : reg->CallsOf("ReadTable"))
            reads.emplace_back(vontel::ToInteger(*call.Input("TableNumber")), vontel::ToInteger(*call.Input("FieldNumber")));
        return reads;
    }
};

TEST_F(NimbarOperations, LoadDataFromKKMReadsEverythingInOrder)
{
    // One pass per table layout; the fixture's engine is reused, so each pass clears the register
    // and the events first.
    for (int fields : {12, 11}) {
        SCOPED_TRACE(fields);
        // Reset clears both the queued answers and the recorded calls; without it the second pass
        // would see the first pass's reads.
        reg->Reset();
        events = {};
        ScriptDeviceData(fields);
        ASSERT_TRUE(engine->LoadDataFromKKM());

        // This order mirrors the order in which ScriptDeviceData queues the answers; a change in
        // the engine's read order breaks both.
        std::vector<std::pair<int, int>> expected = {{14, 1}, {16, 15}, {16, 16}, {16, 17}, {16, 18},
                                                     {23, 11}, {23, 2}, {23, 4}};
        if (fields >= 12)
            expected.emplace_back(23, 12);
        expected.insert(expected.end(), {{23, 1}, {23, 3}, {23, 5}});
        EXPECT_EQ(Reads(), expected);
        // A superset check, so other calls in the journal and their order are not tested here.
        EXPECT_THAT(Calls(), ::testing::IsSupersetOf({"Disconnect", "Connect", "ReadSerialNumber", "GetTableStruct"}));
        EXPECT_EQ(reg->CallsOf("Connect").at(0).password, 30u) << "the operator password before connecting";

        const TCurrentDeviceLodedData& d = engine->CurrentDeviceLodedData();
        EXPECT_EQ(d.SN, u"0001 234"_qs);
        EXPECT_EQ(d.UIN, u"UIN-77"_qs);
        EXPECT_EQ(d.EcrSoftVersion, u"A.4"_qs);
        EXPECT_EQ(d.EcrSoftBild, 1012);
        EXPECT_EQ(d.EcrSoftDate, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        EXPECT_TRUE(engine->IsSD_Card());
        EXPECT_EQ(d.DNS, (std::array<std::uint8_t, 4>{8, 8, 4, 4}));
        const TMonitoringSettings& m = d.MonitoringSettings;
        EXPECT_EQ(m.QuilEnabled, 1);
        EXPECT_EQ(m.QuilTimeout, 300);
        // -1 is the record's value for a field that was never read.
        EXPECT_EQ(m.QuilHide, fields >= 12 ? 1 : -1) << "a table of 11 fields has no hide flag";
        EXPECT_EQ(m.ZarnEnabled, 0);
        EXPECT_EQ(m.ZarnTimeout, 120);
        EXPECT_EQ(m.ZarnUpgrade, 1);
        // Every line but "Чтение таблиц..." replaces the last one; that line is appended.
        EXPECT_THAT(events.status, ElementsAre(std::pair(u"Подключение к устройству"_qs, true),
                                               std::pair(u"Подключение к устройству выполнено"_qs, true),
                                               std::pair(u"Чтение таблиц..."_qs, false),
                                               std::pair(u"Чтение таблиц выполнено"_qs, true)));
    }
}

// A failing GetTableStruct ends the load after the reads of tables 14 and 16. The record keeps its
// earlier values and ResultCode keeps the failing driver code.
TEST_F(NimbarOperations, LoadDataFromKKMStopsAtTheFirstFailure)
{
    // Codes gives return codes to successive calls of one method; here the first GetTableStruct
    // call fails.
    reg->Codes("GetTableStruct", {vontel::rc::TableNotDefined});
    ScriptDeviceData(12);
    EXPECT_FALSE(engine->LoadDataFromKKM());
    // Five reads: (14,1) and (16,15) to (16,18).
    EXPECT_EQ(Reads().size(), 5u) << "tables 14 and 16 were read, table 23 not";
    EXPECT_EQ(engine->CurrentDeviceLodedData().UIN, QString()) << "the rest of the record stays as it was";
    EXPECT_EQ(engine->CurrentDeviceLodedData().MonitoringSettings.QuilEnabled, -1);
    EXPECT_EQ(engine->ResultCode(), vontel::rc::TableNotDefined);
}

// The trial values are 2=1, 4=30, 1=1, 3=120. The virtual-register test below reads them back as
// QuilEnabled 1, QuilTimeout 30, ZarnEnabled 1, ZarnTimeout 120.
TEST_F(NimbarOperations, TrialWriteStopsAtTheFirstFieldThatFails)
{
    struct Case {
        const char* name;
        std::initializer_list<vontel::Integer> writeCodes;
        bool ok;
        std::vector<std::string> writes;
    };
    const Case cases[] = {
        {"all written", {0}, true, {"2=1", "4=30", "1=1", "3=120"}},
        {"third fails", {0, 0, vontel::rc::BadParameters}, false, {"2=1", "4=30", "1=1"}},
        {"first fails", {vontel::rc::BadParameters}, false, {"2=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reg->Reset();
        // With {0} every write succeeds, so the last code carries over to later calls. With {0, 0,
        // BadParameters} the third write fails and no fourth is made.
        reg->Codes("WriteTable", c.writeCodes);
        EXPECT_EQ(engine->WriteTestParameters(), c.ok);
        EXPECT_EQ(Table23Writes(), c.writes);
        // Each write goes to table 23, row 1, with password 30.
        for (const auto& call : reg->CallsOf("WriteTable")) {
            EXPECT_EQ(vontel::ToInteger(*call.Input("TableNumber")), 23);
            EXPECT_EQ(vontel::ToInteger(*call.Input("RowNumber")), 1);
            EXPECT_EQ(call.password, 30u);
        }
    }
    reg->Reset();
    // The structure query comes before the writes; when it fails, nothing is written.
    reg->Codes("GetTableStruct", {vontel::rc::TableNotDefined});
    EXPECT_FALSE(engine->WriteTestParameters());
    EXPECT_TRUE(reg->CallsOf("WriteTable").empty());
}

// SetMonitoringParameters writes fields 2, 4, 1, 3 and 5 from the settings. Field 12 (QuilHide) is
// written only when the table reports 12 fields.
TEST_F(NimbarOperations, MonitoringSettingsWriteTheHideFlagOnlyToTablesOfTwelveFields)
{
    TMonitoringSettings s;
    s.QuilEnabled = 1;
    s.QuilTimeout = 45;
    s.ZarnEnabled = 0;
    s.ZarnTimeout = 600;
    s.ZarnUpgrade = 1;
    s.QuilHide = 1;
    for (int fields : {12, 11}) {
        SCOPED_TRACE(fields);
        reg->Reset();
        reg->Answer("GetTableStruct", 0, {{"FieldNumber", vontel::Integer{fields}}});
        EXPECT_TRUE(engine->SetMonitoringParameters(s));
        std::vector<std::string> expected = {"2=1", "4=45", "1=0", "3=600", "5=1"};
        if (fields == 12)
            expected.push_back("12=1");
        EXPECT_EQ(Table23Writes(), expected);
    }
    reg->Reset();
    reg->Answer("GetTableStruct", 0, {{"FieldNumber", vontel::Integer{12}}});
    // The second write fails, so the call returns false after two writes.
    reg->Codes("WriteTable", {0, vontel::rc::BadParameters});
    EXPECT_FALSE(engine->SetMonitoringParameters(s));
    EXPECT_EQ(Table23Writes().size(), 2u);
}

// PingMonitoring(3) makes up to three pings. A nonzero PingResult is retried after 200 ms, while a
// failed driver call ends at once with no wait. Traced progress always sums to 70: 23+23+23+1,
// 23+23+24, or 23+47.
TEST_F(NimbarOperations, ReachabilityCheckRetriesAFailedPingButNotAFailedCall)
{
    struct Case {
        const char* name;
        std::vector<std::pair<vontel::Integer, vontel::Integer>> answers; // Ping code, PingResult
        bool ok;
        std::size_t pings;
        qint64 waited;
        std::vector<int> progress;
    };
    const Case cases[] = {
        {"a host that never answers", {{0, 6}}, false, 3, 400, {23, 23, 23, 1}},
        {"answers the second time", {{0, 6}, {0, 0}}, true, 2, 200, {23, 23, 24}},
        {"the call itself fails", {{vontel::rc::NoLink, 0}}, false, 1, 0, {23, 47}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reg->Reset();
        events = {};
        // The last answer repeats, so {{0, 6}} makes every ping return 6.
        for (auto [code, result] : c.answers)
            reg->Answer("Ping", code, {{"PingResult", result}, {"PingTime", vontel::Integer{35}}});
        const qint64 start = clock->now;
        EXPECT_EQ(engine->PingMonitoring(3), c.ok);
        EXPECT_EQ(reg->CallsOf("Ping").size(), c.pings);
        EXPECT_EQ(clock->now - start, c.waited);
        std::vector<int> progress;
        for (auto [value, maximum] : events.progress)
            progress.push_back(value);
        EXPECT_EQ(progress, c.progress);
        // Each case pings kCheckHost, whatever answers come back.
        EXPECT_EQ(vontel::ToUtf8(vontel::ToText(*reg->CallsOf("Ping").at(0).Input("URL"))), kCheckHost.toStdString());
    }
    // This checks the state left by the last case. Its failed call records NoLink, but PingRes 0
    // comes from the successful ping of the case before.
    const TServerPingLastState& ping = engine->CurrentDeviceLodedData().MonitoringSettings.ServerPingLastState;
    EXPECT_EQ(ping.PingDrvErrorCode, vontel::rc::NoLink);
    EXPECT_EQ(ping.PingRes, 0) << "a failed call keeps the result of the ping before";
    EXPECT_EQ(ping.PingTime, 35);
}

// A ping first shows "... ", then the time and result in ms with its text. On a driver failure it
// shows the driver error and its description instead.
TEST_F(NimbarOperations, PingStatusLines)
{
    TMonitoringSettings m;
    reg->Answer("Ping", 0, {{"PingResult", vontel::Integer{6}}, {"PingTime", vontel::Integer{0}}});
    EXPECT_FALSE(engine->PingServer(u"host.test"_qs, m));
    reg->Reset();
    reg->Answer("Ping", vontel::rc::NoLink);
    EXPECT_FALSE(engine->PingServer(u"host.test"_qs, m));
    EXPECT_EQ(events.statusTexts(), (std::vector<QString>{u"Пинг сервера host.test... "_qs,
                                                          u"Пинг сервера host.test: 0мс (6) Пинг не выполнен. "_qs,
                                                          u"Пинг сервера host.test... "_qs,
                                                          u"Пинг сервера host.test: Ошибка драйвера (-1) - "_qs +
                                                              engine->ResultCodeDescription() + u' '}));
    // The driver error description also lands in the settings passed in.
    EXPECT_EQ(m.ServerPingLastState.PingDrvErrorDescr, engine->ResultCodeDescription());
}

// GetQuilToken returns the driver code. The token is stored on 0 and cleared on 54, even though
// that answer carries a token text.
TEST_F(NimbarOperations, TokenIsKeptOnlyWhenTheDeviceGaveIt)
{
    reg->Answer("GenerateQuilToken", 0, {{"Token", vontel::Text(u"TOKEN-1")}});
    reg->Answer("GenerateQuilToken", 54, {{"Token", vontel::Text(u"STALE")}});
    EXPECT_EQ(engine->GetQuilToken(), 0);
    EXPECT_EQ(engine->CurrentDeviceLodedData().MonitoringSettings.QuilToken, u"TOKEN-1"_qs);
    EXPECT_EQ(engine->GetQuilToken(), 54);
    EXPECT_EQ(engine->CurrentDeviceLodedData().MonitoringSettings.QuilToken, QString());
}

// PrintToken prints SN and UIN with PrintString, the label and token with PrintWideString, then
// feeds 15 lines. It connects first only when the driver is not yet connected.
TEST_F(NimbarOperations, PrintTokenPrintsEachLineOnlyAfterTheOneBefore)
{
    TCurrentDeviceLodedData d;
    d.SN = u"0001234"_qs;
    d.UIN = u"UIN-77"_qs;
    d.MonitoringSettings.QuilToken = u"TOKEN-1"_qs;
    engine->setCurrentDeviceLodedData(d);

    // The lines are collected from every recorded call, in call order, so skipped lines show as
    // gaps.
    auto printed = [this] {
        std::vector<std::string> lines;
        for (const auto& call : reg->Calls())
            if (call.name() == "PrintString" || call.name() == "PrintWideString")
                lines.push_back(std::string(call.name()) + ":" + vontel::ToUtf8(vontel::ToText(*call.Input("StringForPrinting"))));
            else if (call.name() == "FeedDocument")
                lines.push_back("Feed:" + vontel::ToUtf8(vontel::ToText(*call.Input("StringQuantity"))));
        return lines;
    };
    reg->Answer("Connect", 0);
    EXPECT_TRUE(engine->PrintToken());
    EXPECT_EQ(printed(), (std::vector<std::string>{"PrintString:SN ККТ: 0001234", "PrintString:UIN ККТ: UIN-77",
                                                   "PrintWideString:Токен:", "PrintWideString:TOKEN-1", "Feed:15"}));
    EXPECT_EQ(reg->CallsOf("Connect").size(), 1u) << "not connected yet";

    reg->Reset();
    // The second PrintString fails; the wide lines are skipped but the feed still runs.
    reg->Codes("PrintString", {0, vontel::rc::PrintingPrevious});
    EXPECT_FALSE(engine->PrintToken());
    EXPECT_EQ(printed(), (std::vector<std::string>{"PrintString:SN ККТ: 0001234", "PrintString:UIN ККТ: UIN-77", "Feed:15"}));
    EXPECT_TRUE(reg->CallsOf("Connect").empty()) << "the driver is connected now";
    // The error shown is the failed line's, not the feed's after it.
    EXPECT_EQ(engine->ResultCode(), vontel::rc::PrintingPrevious);
    EXPECT_EQ(engine->ResultCodeDescription(), u"Идет печать предыдущей команды"_qs);
}

// The 32-character token is traced onto the tape as 24 + 8 characters on two lines.
TEST_F(NimbarOperations, TheWholeTokenReachesTheTape)
{
    // The virtual register prints 24 wide characters a line; a token is 32.
    engine.reset();
    // Wired to the in-process virtual register, keeping the default port list COM1.
    CreateEngine(false);
    TCurrentDeviceLodedData d;
    d.SN = u"0012345678901234"_qs;
    d.UIN = u"UIN-1"_qs;
    d.MonitoringSettings.QuilToken = u"0123456789ABCDEF0123456789abcdef"_qs;
    engine->setCurrentDeviceLodedData(d);
    // The same COM1 device the engine talks to; start excludes anything printed on its tape before
    // this test.
    const std::shared_ptr<emu::VirtualRegister> device = emu::OpenVirtualRegister("COM1");
    const std::vector<std::string>& tape = device->transient().printed;
    const std::size_t start = tape.size();

    ASSERT_TRUE(engine->PrintToken()) << engine->FromDriverErrorToText().toStdString();
    ASSERT_GE(tape.size(), start + 5);
    EXPECT_EQ(std::vector<std::string>(tape.begin() + static_cast<std::ptrdiff_t>(start),
                                       tape.begin() + static_cast<std::ptrdiff_t>(start + 5)),
              (std::vector<std::string>{"SN ККТ: 0012345678901234", "UIN ККТ: UIN-1", "Токен:",
                                        "0123456789ABCDEF01234567", "89abcdef"}));
}

// SetParamAndRestart does the trial write (four writes), sends one raw ExchangeBytes with
// BinaryConversion 1, disconnects and waits 3000 ms on the clock.
TEST_F(NimbarOperations, RestartIsARawCommandAndTheWaitFollows)
{
    // The trial write queries the table structure first, so it needs an answer here.
    reg->Answer("GetTableStruct", 0, {{"FieldNumber", vontel::Integer{12}}});
    reg->Answer("ExchangeBytes", 0, {{"TransferBytes", vontel::Text(u"FE 00")}});
    const qint64 start = clock->now;
    EXPECT_TRUE(engine->SetParamAndRestart());
    EXPECT_EQ(clock->now - start, 3000);
    const auto exchanges = reg->CallsOf("ExchangeBytes");
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(*exchanges[0].Input("TransferBytes"), vontel::Value(vontel::Text(u"FE F3 00 00 00 00")));
    EXPECT_EQ(vontel::ToInteger(*exchanges[0].Input("BinaryConversion")), 1);
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()), (std::vector<std::string>{"ExchangeBytes", "Disconnect"}));
    EXPECT_EQ(Table23Writes().size(), 4u) << "the trial values before the restart";
    // The third status line is the restart's.
    EXPECT_EQ(events.statusTexts().at(2), u"Перезагрузка ККТ "_qs);

    reg->Reset();
    reg->Codes("WriteTable", {vontel::rc::BadParameters});
    EXPECT_FALSE(engine->SetParamAndRestart());
    // A failed trial write ends the call before the restart.
    EXPECT_TRUE(reg->CallsOf("ExchangeBytes").empty()) << "no restart after a failed trial write";

    reg->Reset();
    reg->Codes("ExchangeBytes", {vontel::rc::NotSupported});
    EXPECT_FALSE(engine->RestartDevice());

    // A failed restart: the error shown is the restart's, not the disconnection's after it, until
    // the next call.
    reg->Reset();
    // A failed restart still disconnects, yet ResultCode keeps the restart's code. The next
    // successful call (GetQuilToken) resets it to 0.
    reg->Answer("GetTableStruct", 0, {{"FieldNumber", vontel::Integer{12}}});
    reg->Codes("ExchangeBytes", {vontel::rc::NotSupported});
    EXPECT_FALSE(engine->SetParamAndRestart());
    EXPECT_EQ(Calls().back(), "Disconnect");
    EXPECT_EQ(engine->ResultCode(), vontel::rc::NotSupported);
    EXPECT_FALSE(engine->ResultCodeDescription().isEmpty());
    EXPECT_EQ(engine->GetQuilToken(), 0);
    EXPECT_EQ(engine->ResultCode(), 0);
}

TEST_F(NimbarOperations, ReportOfADeviceNeverRead)
{
    const QString report = engine->DataToReport();
    EXPECT_THAT(report.toStdString(), HasSubstr("UIN: \r\n"));
    EXPECT_THAT(report.toStdString(), HasSubstr("Сборка: -1 от "));
    EXPECT_THAT(report.toStdString(), HasSubstr("SD карта : 2147483647\r\n"));
    EXPECT_THAT(report.toStdString(), HasSubstr("DNS=0.0.0.0.\r\n"));
    EXPECT_THAT(report.toStdString(), HasSubstr("Результат последнего пинга: (-1) Неизвестно\r\n"));
    EXPECT_TRUE(report.startsWith(u"   --------- Информация об устройстве ---------- \r\nUIN: \r\nSN : \r\nПО :"_qs));
    EXPECT_TRUE(report.endsWith(u"-- Технический сервер (Не подключен)-- \r\nВключен в настройках: Нет\r\nТаймаут: -1\r\n"
                                u"Обновление разрешено: Нет\r\n"_qs));
}

// GetErrorMessageToMailText leaves the subject raw and percent-encodes the body. SupportMailText
// then encodes the subject and appends the driver result line and the application line.
TEST_F(NimbarOperations, SupportMailEncodesTheSubjectOnlyInTheSecondStep)
{
    TCurrentDeviceLodedData d;
    d.SN = u"0001 234"_qs;
    engine->setCurrentDeviceLodedData(d);
    const QString link = engine->GetErrorMessageToMailText();
    EXPECT_TRUE(link.startsWith(u"mailto:"_qs + kSupportMailbox + u"?subject=Проблема с подключением ККТ 0001 234&Body="_qs));
    // 6 is the length of "&Body=", so body starts right after it.
    const QString body = link.mid(link.indexOf(u"&Body="_qs) + 6);
    EXPECT_TRUE(body.startsWith(u"Сообщаю,%20что%20на%20ККТ%200001%20234%20наблюдается%20ошибка%0D%0A%0D%0A"_qs));
    // Spaces and CR/LF in the body appear only as %20 and %0D%0A.
    EXPECT_FALSE(body.contains(u' ') || body.contains(u'\r') || body.contains(u'\n'));

    const QString description = engine->ResultCodeDescription();
    const QString text = SupportMailText(link, engine->FromDriverErrorToText(), u"\r\nПриложение: Nimbar (1.0)"_qs);
    EXPECT_TRUE(text.startsWith(u"mailto:"_qs + kSupportMailbox + u"?subject=Проблема%20с%20подключением%20ККТ%200001%20234&Body="_qs));
    EXPECT_TRUE(text.endsWith(u"%0D%0AРезультат%20драйвера:%20(0)%20"_qs + QString(description).replace(u' ', u"%20"_qs) +
                              u"%0D%0A%0D%0AПриложение:%20Nimbar%20(1.0)"_qs));

    // OpenEmailToSupport hands the same link to the dialogs, which record it instead of opening
    // it.
    engine->OpenEmailToSupport(u"\r\nПриложение: Nimbar (1.0)"_qs);
    ASSERT_EQ(dialogs.urls.size(), 1u);
    EXPECT_EQ(dialogs.urls.front().scheme(), u"mailto"_qs);
    // Both sides are decoded first, so differences in which characters each one escapes do not
    // matter.
    EXPECT_EQ(QUrl::fromPercentEncoding(dialogs.urls.front().toEncoded()), QUrl::fromPercentEncoding(text.toUtf8()));
    EXPECT_EQ(engine->FromDriverErrorToText(), u"Результат драйвера: (0) "_qs + engine->ResultCodeDescription());
}

// Release during FindDevices: the cancel ends the search, and the engine is freed only once
// control is back in the event loop.
TEST_F(NimbarOperations, ReleaseWaitsForTheRunningOperation)
{
    // An engine the test does not own: Release frees it.
    engine.reset();
    // Two ports, so the search would try COM2 if the cancel did not stop it after COM1.
    CreateEngine(true, u"COM1\r\nCOM2\r\n"_qs);
    // Released from the unique_ptr so TearDown does not delete it; QPointer becomes null when the
    // object is destroyed.
    QPointer<TNimbar> watched(engine.release());
    reg->Codes("Connect2", {-1});
    bool releasedDuringSearch = false;
    // The engine calls ProcessMessages while it waits. That is where the window's Release is
    // simulated, after the first Connect2.
    clock->onProcessMessages = [&] {
        if (!releasedDuringSearch && reg->CallsOf("Connect2").size() == 1) {
            releasedDuringSearch = true;
            watched->Release(); // the window confirmed cancel and closes
            // Flushing deferred deletes here shows the engine survives while its own search is
            // still running.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(watched.isNull()) << "not freed while its loop runs";
        }
    };
    EXPECT_EQ(watched->FindDevices(), 0);
    EXPECT_TRUE(releasedDuringSearch);
    EXPECT_EQ(reg->CallsOf("Connect2").size(), 1u) << "the cancel ended the loop first";
    ASSERT_FALSE(watched.isNull()) << "still there for the caller that ran the search";
    // After FindDevices returns, the same flush frees it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull()) << "freed once back in the event loop";
}

// End to end against the virtual register, using the port map's own port list.
TEST_F(NimbarOperations, AgainstTheVirtualRegister)
{
    engine.reset();
    // nullopt makes the driver report the port map's ports instead of a scripted list.
    CreateEngine(false, std::nullopt);
    // The search finds COM1, the selection connects to it.
    ASSERT_EQ(engine->FindDevices(), 1);
    // The search found one device; selecting index 0 makes the load connect to it.
    engine->setCurrentDeviceParametersIndex(0);
    ASSERT_TRUE(engine->LoadDataFromKKM()) << engine->FromDriverErrorToText().toStdString();
    TCurrentDeviceLodedData d = engine->CurrentDeviceLodedData();
    EXPECT_EQ(d.SN, u"0012345678901234"_qs);
    EXPECT_EQ(d.EcrSoftVersion, u"A.4"_qs);
    EXPECT_EQ(d.EcrSoftBild, 1012);
    EXPECT_TRUE(engine->IsSD_Card());
    EXPECT_EQ(d.MonitoringSettings.QuilEnabled, 0);
    EXPECT_EQ(d.MonitoringSettings.QuilHide, 0);
    const TMonitoringSettings original = d.MonitoringSettings;

    // No token while the link to the service is off; the trial values switch it on.
    EXPECT_NE(engine->GetQuilToken(), 0);
    ASSERT_TRUE(engine->WriteTestParameters());
    // The register pings the check host for real, which this machine may not reach; the call
    // itself works either way.
    engine->PingMonitoring(3);
    EXPECT_EQ(engine->CurrentDeviceLodedData().MonitoringSettings.ServerPingLastState.PingDrvErrorCode, 0);
    ASSERT_EQ(engine->GetQuilToken(), 0);
    const QString token = engine->CurrentDeviceLodedData().MonitoringSettings.QuilToken;
    EXPECT_EQ(token.size(), 32);
    // Reading again shows the trial values now stored in the virtual register.
    ASSERT_TRUE(engine->LoadDataFromKKM());
    d = engine->CurrentDeviceLodedData();
    EXPECT_EQ(d.MonitoringSettings.QuilEnabled, 1);
    EXPECT_EQ(d.MonitoringSettings.QuilTimeout, 30);
    EXPECT_EQ(d.MonitoringSettings.ZarnEnabled, 1);
    EXPECT_EQ(d.MonitoringSettings.ZarnTimeout, 120);

    // The restart answers; the settings read at first are written back.
    EXPECT_TRUE(engine->RestartDevice());
    // Writing back the settings read at first restores the register's monitoring state.
    ASSERT_TRUE(engine->SetMonitoringParameters(original));
    ASSERT_TRUE(engine->LoadDataFromKKM());
    EXPECT_EQ(engine->CurrentDeviceLodedData().MonitoringSettings.QuilEnabled, 0);
    EXPECT_EQ(engine->CurrentDeviceLodedData().MonitoringSettings.QuilTimeout, original.QuilTimeout);
}

} // namespace
