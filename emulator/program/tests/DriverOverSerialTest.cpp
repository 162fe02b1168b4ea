// The driver object reaching a register over a serial line: the emulator program through the port
// map, and the in-process server for requests and answers longer than a frame.
#include "EmulatorProcess.h"
#include "EmulatorServer.h"
#include "EmulatorTestSupport.h"
#include "PortMap.h"
#include "ResultCodes.h"
#include "ScriptedRegister.h"
#include "SerialLink.h"
#include "VirtualRegister.h"
#include "Vontel.h"
#include "Wire.h"

#include <gtest/gtest.h>

namespace emu::testing {
namespace {

using vontel::Text;

struct ProtocolCase {
    const char* name;
    int type;
};

constexpr int kCom = 7;

class DriverOverSerial : public EmulatorFixture, public ::testing::WithParamInterface<ProtocolCase> {
protected:
    std::unique_ptr<EmulatorProcess> Start(int protocolType)
    {
        return std::make_unique<EmulatorProcess>(std::vector<std::string>{
            "--protocol", protocolType == 1 ? "2" : "classic", "--com", std::to_string(kCom), "--name", "serial",
            "--state-dir", StateDir()});
    }
    void Connect(vontel::Vontel& drv, int protocolType) const
    {
        drv.setComNumber(kCom);
        drv.setBaudRate(6);
        drv.setTimeout(250);
        drv.setProtocolType(protocolType);
    }
};

TEST_P(DriverOverSerial, ReadsStatusAndTablesOfTheEmulator)
{
    auto emulator = Start(GetParam().type);
    vontel::Vontel drv;
    Connect(drv, GetParam().type);

    ASSERT_EQ(drv.GetECRStatus(), 0) << vontel::ToUtf8(drv.ResultCodeDescription());
    EXPECT_EQ(drv.ECRMode(), 4);
    EXPECT_EQ(drv.SerialNumber(), u"0012345678901234");
    EXPECT_EQ(drv.OperatorNumber(), 30);
    EXPECT_EQ(drv.ECRInput().substr(0, 2), u"F7");

    drv.setTableNumber(2);
    drv.setRowNumber(30);
    drv.setFieldNumber(2);
    ASSERT_EQ(drv.ReadTable(), 0);
    EXPECT_EQ(drv.ValueOfFieldString(), vontel::FromUtf8("СИСТ. АДМИНИСТРАТОР"));

    drv.setTableNumber(4);
    drv.setRowNumber(1);
    drv.setFieldNumber(1);
    drv.setValueOfFieldString(vontel::FromUtf8("Спасибо за покупку"));
    ASSERT_EQ(drv.WriteTable(), 0);

    // The state outlives the program: a new emulator for the same register still has the text.
    drv.Disconnect();
    emulator = Start(GetParam().type);
    drv.setValueOfFieldString(u"");
    ASSERT_EQ(drv.ReadTable(), 0);
    EXPECT_EQ(drv.ValueOfFieldString(), vontel::FromUtf8("Спасибо за покупку"));
}

// The emulator program and a program on the same register in-process are on one register: a
// receipt opened in-process keeps the session open for the driver over the line, and its close
// is seen there at the next call.
TEST_P(DriverOverSerial, TheEmulatorProgramAndAProgramInProcessShareOneRegister)
{
    auto emulator = Start(GetParam().type);
    vontel::Vontel serial;
    Connect(serial, GetParam().type);
    ASSERT_EQ(serial.FNOpenSession(), 0) << vontel::ToUtf8(serial.ResultCodeDescription());

    vontel::Vontel local;
    local.setLink(std::make_shared<vontel::DirectLink>(std::make_shared<VirtualRegister>(StateDir() + "/serial.db")));
    local.setCheckType(1);
    local.setPrice(5 * vontel::kCurrencyScale);
    local.setQuantity(1);
    local.setStringForPrinting(u"Товар");
    ASSERT_EQ(local.FNOperation(), 0);
    EXPECT_EQ(serial.FNCloseSession(), 0x4A) << "a receipt is open";
    local.setSumm1(5 * vontel::kCurrencyScale);
    ASSERT_EQ(local.FNCloseCheckEx(), 0);
    ASSERT_EQ(serial.FNCloseSession(), 0);
    EXPECT_EQ(serial.DocumentNumber(), local.DocumentNumber() + 1);
}

// The emulator goes away under an open port and comes back on another pseudo-terminal: the call
// that meets the hang-up fails, and the port map leads the next one to the new path.
TEST_P(DriverOverSerial, ADeviceThatCameBackIsFoundAgain)
{
    auto emulator = Start(GetParam().type);
    vontel::Vontel drv;
    Connect(drv, GetParam().type);
    ASSERT_EQ(drv.GetECRStatus(), 0);
    emulator->Stop();
    emulator = Start(GetParam().type);
    const vontel::Integer first = drv.GetECRStatus();
    EXPECT_TRUE(first == 0 || first == vontel::rc::NoLink) << first;
    EXPECT_EQ(drv.GetECRStatus(), 0);
    EXPECT_EQ(common::PortMap().Target(kCom).path, emulator->SlavePath());
}

TEST_P(DriverOverSerial, ConnectionPropertiesChooseTheLink)
{
    auto emulator = Start(GetParam().type);
    vontel::Vontel drv;
    // The other protocol gets no answer from this device; its own does.
    Connect(drv, 1 - GetParam().type);
    EXPECT_EQ(drv.GetECRStatus(), vontel::rc::NoLink);
    Connect(drv, GetParam().type);
    EXPECT_EQ(drv.GetECRStatus(), 0);
    // Another rate: no answer.
    drv.setBaudRate(3);
    EXPECT_EQ(drv.GetECRStatus(), vontel::rc::NoLink);
    drv.setBaudRate(6);
    EXPECT_EQ(drv.Connect(), 0);
    EXPECT_TRUE(drv.Connected());

    // A port another program holds, and one that leads nowhere.
    drv.Disconnect();
    {
        HostLine holder(emulator->SlavePath(), GetParam().type);
        holder.port->Open();
        EXPECT_EQ(drv.GetECRStatus(), vontel::rc::PortBusy);
        EXPECT_EQ(vontel::ToUtf8(drv.ResultCodeDescription()), "Порт занят другим приложением");
    }
    common::PortMap().SetTarget(kCom + 1, dir / "no-such-device");
    drv.setComNumber(kCom + 1);
    EXPECT_EQ(drv.GetECRStatus(), vontel::rc::PortUnavailable);
}

TEST_P(DriverOverSerial, MaxCommandSendCountBoundsTheFrameWrites)
{
    // Each fault makes the host write its command frame again: one write only gives up at the
    // first, the protocol's own bound (0: not set) rides out two more.
    auto emulator = std::make_unique<EmulatorProcess>(std::vector<std::string>{
        "--protocol", GetParam().type == 1 ? "2" : "classic", "--com", std::to_string(kCom), "--name", "serial",
        "--state-dir", StateDir(), "--fault", GetParam().type == 1 ? "wrong-frame:3" : "nak:3"});
    vontel::Vontel drv;
    Connect(drv, GetParam().type);
    drv.setMaxCommandSendCount(1);
    EXPECT_EQ(drv.GetECRStatus(), vontel::rc::NoLink);
    drv.setMaxCommandSendCount(0);
    EXPECT_EQ(drv.GetECRStatus(), 0) << vontel::ToUtf8(drv.ResultCodeDescription());
}

// A file a method names is the caller's: the driver reads and writes it, the emulator never opens
// the path it is sent.
TEST_P(DriverOverSerial, FilesStayOnTheCallersSide)
{
    auto emulator = Start(GetParam().type);
    vontel::Vontel drv;
    Connect(drv, GetParam().type);
    const std::string tables = dir / "tables.txt";
    drv.setFileName(vontel::FromUtf8(tables));
    ASSERT_EQ(drv.ExportTables(), 0) << vontel::ToUtf8(drv.ResultCodeDescription());
    ASSERT_TRUE(std::filesystem::exists(tables));
    EXPECT_TRUE(drv.FileData().empty()); // the bytes went to the file, not into a property
    EXPECT_EQ(drv.ImportTables(), 0);
    drv.setFileName(vontel::FromUtf8(dir / "missing.txt"));
    EXPECT_EQ(drv.ImportTables(), vontel::rc::BadParameters);
    drv.setFileName(vontel::FromUtf8(dir / "no-folder/tables.txt"));
    EXPECT_EQ(drv.ExportTables(), vontel::rc::BadParameters);

    // A client that sends only a path: nothing is written there, nothing is read from there.
    drv.Disconnect();
    vontel::SerialLink::Settings settings;
    settings.devicePath = emulator->SlavePath();
    settings.protocolType = GetParam().type;
    vontel::SerialLink client(settings);
    auto call = [&](vontel::MethodId method, const std::string& file) {
        vontel::Request request;
        request.password = 30;
        request.method = method;
        request.fields.push_back({vontel::PropertyId::FileName, vontel::FromUtf8(file)});
        request.fields.push_back({vontel::PropertyId::LineNumber, vontel::Integer{1}});
        std::string bytes;
        vontel::EncodeRequest(request, bytes);
        std::string reply;
        EXPECT_EQ(client.Exchange(bytes, reply), 0);
        vontel::Answer answer;
        EXPECT_TRUE(vontel::DecodeAnswer(reply, answer));
        return answer;
    };
    const std::string planted = dir / "planted";
    const vontel::Answer exported = call(vontel::MethodId::ExportTables, planted);
    EXPECT_EQ(exported.resultCode, 0);
    EXPECT_NE(vontel::FindField(exported.fields, vontel::PropertyId::FileData), nullptr);
    EXPECT_FALSE(std::filesystem::exists(planted));
    EXPECT_EQ(call(vontel::MethodId::ImportTables, tables).resultCode, vontel::rc::BadParameters);
    EXPECT_EQ(call(vontel::MethodId::LoadFont, tables).resultCode, vontel::rc::BadParameters);
    EXPECT_EQ(call(vontel::MethodId::LoadImage, tables).resultCode, vontel::rc::NoData);
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, DriverOverSerial,
                         ::testing::Values(ProtocolCase{"Classic", 0}, ProtocolCase{"Protocol2", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Requests and answers longer than a frame, against a scripted register behind the in-process server.
class LongMessages : public EmulatorFixture, public ::testing::WithParamInterface<ProtocolCase> {};

TEST_P(LongMessages, TravelInPartsAndArriveWhole)
{
    auto reg = std::make_shared<vontel::ScriptedRegister>();
    EmulatorServer server(reg, {GetParam().type, 6, {}});
    server.Start();
    vontel::SerialLink::Settings settings;
    settings.devicePath = server.SlavePath();
    settings.protocolType = GetParam().type;
    vontel::Vontel drv;
    drv.setLink(std::make_shared<vontel::SerialLink>(settings));

    struct Case {
        const char* name;
        std::size_t request, answer; // text lengths
    } cases[] = {
        {"both short", 10, 10},
        {"long request", 1000, 10},
        {"long answer", 10, 3000},
        {"both long", 2000, 2000},
        {"longer than a protocol-2 frame", 60000, 65000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reg->Reset();
        const Text sent(c.request, u'Щ');
        const Text back(c.answer, u'ё');
        reg->Answer("WriteTable", 0, {{"ValueOfFieldString", back}, {"TableName", Text(c.answer, u'x')}});
        drv.setValueOfFieldString(sent);
        ASSERT_EQ(drv.WriteTable(), 0) << vontel::ToUtf8(drv.ResultCodeDescription());
        ASSERT_EQ(reg->Calls().size(), 1u);
        EXPECT_EQ(std::get<Text>(*reg->Calls()[0].Input("ValueOfFieldString")), sent);
        EXPECT_EQ(drv.ValueOfFieldString(), back);
        EXPECT_EQ(drv.TableName(), Text(c.answer, u'x'));
    }
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, LongMessages,
                         ::testing::Values(ProtocolCase{"Classic", 0}, ProtocolCase{"Protocol2", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace emu::testing
