// The driver object reaching a register over a serial line: the emulator program through the port
// map, and the in-process server for requests and answers longer than a frame.
#include "ClassicFrame.h"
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

#include <poll.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>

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

// The emulator program's line, with the program held (SIGSTOP) and let go at chosen points of the
// host's exchanges.
class HeldLinePort : public halvex::ISerialPort {
public:
    HeldLinePort(halvex::TConnectionParams& params, const std::string& path, pid_t pid)
        : port_(std::make_shared<halvex::TComPort>(params, path)), pid_(pid)
    {
    }
    ~HeldLinePort() override { Continue(); }
    HeldLinePort(const HeldLinePort&) = delete;
    HeldLinePort& operator=(const HeldLinePort&) = delete;

    // The register is held as the next ENQ goes, and stays so: that exchange gives up on it.
    void HoldAtNextEnq() { plan_ = Plan::Hold; }
    // In the next exchange, once it cleared the line: the register runs until it answered the ENQ
    // given up on, is held again, and runs on once the frame follows the exchange's own ENQ.
    void AnswerLateInNextExchange() { plan_ = Plan::AnswerLate; }

    void Write(std::string_view data) override
    {
        const bool enq = data.size() == 1 && data[0] == halvex::kENQ;
        if (enq && plan_ == Plan::Hold) {
            Hold();
            plan_ = Plan::None;
        } else if (enq && plan_ == Plan::AnswerLate) {
            Continue();
            WaitForInput();
            Hold();
            plan_ = Plan::GoOnAtFrame;
        } else if (plan_ == Plan::GoOnAtFrame && !data.empty() && data[0] == halvex::kSTX) {
            port_->Write(data);
            Continue();
            plan_ = Plan::None;
            return;
        }
        port_->Write(data);
    }
    void Open() override { port_->Open(); }
    void Close() override { port_->Close(); }
    void Purge() override { port_->Purge(); }
    void SetCmdTimeout(std::uint32_t value) override { port_->SetCmdTimeout(value); }
    bool GetOpened() const override { return port_->GetOpened(); }
    std::string Read(std::uint32_t count) override { return port_->Read(count); }
    bool ReadChar(char& c) override { return port_->ReadChar(c); }
    bool ReadChar2(char& c) override { return port_->ReadChar2(c); }
    void SetCancel(std::shared_ptr<const common::WaitCancel> cancel) override { port_->SetCancel(std::move(cancel)); }

private:
    enum class Plan { None, Hold, AnswerLate, GoOnAtFrame };

    void Hold()
    {
        ASSERT_EQ(::kill(pid_, SIGSTOP), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid_, &status, WUNTRACED), pid_);
        ASSERT_TRUE(WIFSTOPPED(status));
    }
    void Continue() { ::kill(pid_, SIGCONT); }
    // The register's reply is on the line, not yet read.
    void WaitForInput()
    {
        pollfd p{std::stoi(port_->HandleStr()), POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 10000), 1) << "the register answers once let go";
    }

    std::shared_ptr<halvex::TComPort> port_;
    pid_t pid_;
    Plan plan_ = Plan::None;
};

std::size_t TapeCount(const std::string& tape, const std::string& line)
{
    std::ifstream in(tape);
    std::size_t count = 0;
    for (std::string l; std::getline(in, l);) count += l == line;
    return count;
}

class HeldRegister : public EmulatorFixture {};

// The register held while the line waits for its reply to an ENQ, and the exchange given up. Let
// go, it answers that ENQ only after the next exchange cleared the line, and that exchange's own
// ENQ just behind its frame: the host, which took the first NAK for its own ENQ, meets the second
// after its frame. The line is printed once, and the next call is answered.
TEST_F(HeldRegister, DuringAnExchangeThenLetGoRunsTheNextCommandOnce)
{
    EmulatorProcess emulator({"--protocol", "classic", "--name", "held", "--state-dir", StateDir()});
    std::shared_ptr<HeldLinePort> line;
    vontel::SerialLink::Settings settings;
    settings.devicePath = emulator.SlavePath();
    settings.timeout = 250;
    vontel::Vontel drv;
    drv.setLink(std::make_shared<vontel::SerialLink>(settings, [&](halvex::TConnectionParams& params) {
        line = std::make_shared<HeldLinePort>(params, settings.devicePath, emulator.Pid());
        return line;
    }));
    ASSERT_EQ(drv.GetECRStatus(), 0) << vontel::ToUtf8(drv.ResultCodeDescription());

    line->HoldAtNextEnq();
    EXPECT_EQ(drv.GetECRStatus(), vontel::rc::NoLink);
    line->AnswerLateInNextExchange();
    drv.setStringForPrinting(vontel::FromUtf8("Строка после паузы"));
    EXPECT_EQ(drv.PrintString(), 0) << vontel::ToUtf8(drv.ResultCodeDescription());
    EXPECT_EQ(drv.GetECRStatus(), 0) << "the register answers again";
    EXPECT_EQ(TapeCount(StateDir() + "/held.tape", "Строка после паузы"), 1u);
}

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
