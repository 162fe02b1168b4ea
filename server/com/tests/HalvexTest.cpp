// The automation object on fake devices: result codes and texts of every member, the client list,
// and what an object leaves behind when it goes.
#include "ChangeQueue.h"
#include "ClassicFrame.h"
#include "FakeSerialPort.h"
#include "Halvex.h"
#include "PortsTesting.h"
#include "PrinterProtocol.h"
#include "ProtocolTestSupport.h"
#include "untVInfo.h"
#include "HalvexResultCodes.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using testing::FakeDevices;

// FakeDevices supplies the fake devices, and the two links give the tests the shared port and
// client lists they count and inspect.
class HalvexTest : public ::testing::Test {
protected:
    FakeDevices devices;
    TPrinterPortsLink ports;
    TClientsLink clients;
};

// The hex text goes to the device as bytes (lower case is accepted), and the answer comes back as
// upper-case hex. In both answers here, the code equals the answer's second byte.
TEST_F(HalvexTest, SendDataReturnsTheAnswerAsUpperCaseHexWithTheDevicesCode)
{
    THalvex client;
    ASSERT_EQ(client.OpenPort(3, 6, 100), kResultOk);
    EXPECT_EQ(client.ResultDescription(), "Ошибок нет");
    devices.Get(3).protocol->SetAnswer([](const std::string&) { return std::string("\xFC\x00\xab", 3); });
    std::int32_t code = -1;
    EXPECT_EQ(client.SendData(5000, "fc0102", code), "FC00AB");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(devices.Get(3).protocol->Commands().back(), std::string("\xFC\x01\x02", 3));
    // After a successful SendData the description is empty, while OpenPort left "Ошибок нет".
    EXPECT_EQ(client.ResultDescription(), "");
    EXPECT_EQ(client.RawTxData(), "74783AFC0102"); // "tx:" and the bytes, as the fake reports them
    EXPECT_EQ(client.RawAnswer(), "72783AFC00AB");

    devices.Get(3).protocol->SetAnswer([](const std::string&) { return std::string("\x80\x50", 2); });
    client.SendData(5000, "80", code);
    EXPECT_EQ(code, 0x50) << "the device's error byte";
    EXPECT_EQ(client.ResultCode(), 0x50);
}

TEST_F(HalvexTest, SendDataRejectsBadInputWithMinus8)
{
    THalvex client;
    client.OpenPort(3, 6, 100);
    struct Case {
        const char* name;
        std::int32_t timeout;
        std::string hex;
        const char* text;
    } cases[] = {
        {"blank between byte pairs", 5000, "FC 01", "Неверный формат данных"},
        {"not a hex digit", 5000, "FG", "Неверный формат данных"},
        {"negative time-out", -1, "FC", "Некорректное значение таймаута"},
        {"time-out over the bound", kMaxClientTimeout + 1, "FC", "Некорректное значение таймаута"},
        {"command longer than any frame", 5000, std::string(2 * 65533, 'A'), "Некорректный формат пакета"},
    };
    // Each bad input returns an empty answer, sets both the out code and ResultCode to -8, and
    // sets its own text. The last case is 65533 bytes of command.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t code = 0;
        EXPECT_EQ(client.SendData(c.timeout, c.hex, code), "");
        EXPECT_EQ(code, kResultGeneric);
        EXPECT_EQ(client.ResultCode(), kResultGeneric);
        EXPECT_EQ(client.ResultDescription(), c.text);
    }
    // All five were refused before anything was sent.
    EXPECT_EQ(devices.Get(3).protocol->Commands().size(), 0u) << "nothing reached the device";
}

// With no port chosen yet, SendData answers empty with code 0 and makes no device. Later, an odd
// trailing digit is dropped, so "FC0" sends only FC.
TEST_F(HalvexTest, SendDataAcceptsAnOddTrailingDigitAndNeedsASelectedPort)
{
    THalvex client;
    std::int32_t code = -1;
    EXPECT_EQ(client.SendData(5000, "FC", code), "");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(devices.Made(), 0);

    client.OpenPort(3, 6, 100);
    client.SendData(5000, "FC0", code);
    EXPECT_EQ(devices.Get(3).protocol->Commands().back(), "\xFC");
}

// ClosePort leaves the port chosen, and SendData opens it again, which makes the second open. An
// EDriverError thrown by the protocol becomes the out code and its description.
TEST_F(HalvexTest, SendDataOpensAClosedPortAndReportsDeviceErrors)
{
    THalvex client;
    client.OpenPort(3, 6, 100);
    client.ClosePort();
    std::int32_t code = 0;
    client.SendData(5000, "FC", code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(devices.Get(3).serial->Opens(), 2);

    devices.Get(3).protocol->SetAnswer([](const std::string&) -> std::string { throw EDriverError(kErrNoConnection); });
    EXPECT_EQ(client.SendData(5000, "FC", code), "");
    EXPECT_EQ(code, kErrNoConnection);
    EXPECT_EQ(client.ResultDescription(), "Нет связи");
}

// Port 7 runs the real TPrinterProtocol over a scripted serial port, where each step pairs the
// bytes written with the reply. StepsLeft 0 shows every step was used, and RawTxData is the whole
// frame as written.
TEST_F(HalvexTest, SendDataOnAClassicPortWritesTheFrame)
{
    auto serial = std::make_shared<testing::FakeSerialPort>(std::vector<testing::DeviceStep>{
        {"\x05", "\x15"},
        {testing::H("02 01 FC FD"), "\x06" + MakeClassicFrame(testing::H("FC 00 0A 1B"))},
        {"\x06", ""},
    });
    TPrinterPorts::SetDeviceFactory([&](TConnectionParams& params) {
        return TPortDevice{serial, std::make_shared<TPrinterProtocol>(serial, params)};
    });
    THalvex client;
    client.OpenPort(7, 6, 100);
    std::int32_t code = -1;
    EXPECT_EQ(client.SendData(5000, "FC", code), "FC000A1B");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(serial->StepsLeft(), 0u);
    EXPECT_EQ(client.RawTxData(), "0201FCFD");
}

// A failed open returns the serial port's own code and does not leave the port open. A time-out
// over the bound is refused with -8.
TEST_F(HalvexTest, OpenPortOfABusyPortReturnsMinus3AndClosesAgain)
{
    devices.OnMake([](std::int32_t, FakeDevices::Device& d) { d.serial->FailOpens(kErrPortBusy); });
    THalvex client;
    EXPECT_EQ(client.OpenPort(3, 6, 100), kErrPortBusy);
    EXPECT_EQ(client.ResultCode(), kErrPortBusy);
    EXPECT_EQ(client.ResultDescription(), "СOM порт занят другим приложением");
    EXPECT_FALSE(devices.Get(3).serial->GetOpened());
    EXPECT_EQ(client.OpenPort(3, 6, kMaxClientTimeout + 1), kResultGeneric);
}

// The time-out is checked before any port is chosen or made. Port 3 stays chosen and open even
// when port 4 is asked for, and no port 4 appears.
TEST_F(HalvexTest, OpenPortWithARefusedTimeoutKeepsThePortSelectedBefore)
{
    THalvex client;
    ASSERT_EQ(client.OpenPort(3, 6, 100), kResultOk);
    ASSERT_TRUE(devices.Get(3).serial->GetOpened());
    for (const std::int32_t timeout : {-1, kMaxClientTimeout + 1}) {
        SCOPED_TRACE(timeout);
        for (const std::int32_t port : {3, 4}) {
            EXPECT_EQ(client.OpenPort(port, 6, timeout), kResultGeneric);
            EXPECT_EQ(client.ResultDescription(), "Некорректное значение таймаута");
            EXPECT_TRUE(devices.Get(3).serial->GetOpened()) << "COM " << port << " asked for";
            ASSERT_NE(client.Port(), nullptr);
            EXPECT_EQ(client.Port()->PortNumber(), 3);
        }
    }
    EXPECT_EQ(ports.Ports().Count(), 1u) << "no port was made for the refused call";
    std::int32_t code = -1;
    client.SendData(5000, "FC", code);
    EXPECT_EQ(code, 0) << "the port still serves";
}

// The second client's OpenPort on a port that is already open does not replace the first client's
// baud rate and time-out. The accessors take the guard returned by Lock.
TEST_F(HalvexTest, FirstClientsSettingsHoldForAnOpenPort)
{
    THalvex first;
    THalvex second;
    first.OpenPort(3, 4, 150);
    second.OpenPort(3, 6, 999);
    auto lock = first.Port()->Lock();
    EXPECT_EQ(first.Port()->BaudRate(lock), 4);
    EXPECT_EQ(first.Port()->Timeout(lock), 150);
}

// The refused lock returns -18 with the holder's computer, number and program in the description,
// and leaves ResultCode unchanged. Only the holder can unlock, and after a releases it, b can take
// it.
TEST_F(HalvexTest, SecondClientsLockFailsWithTheHoldersData)
{
    THalvex a;
    THalvex b;
    a.Connect(4321, "Quorbin", "KASSA1");
    b.Connect(99, "other", "KASSA2");
    ASSERT_EQ(a.LockPort(3), kResultOk);
    const std::int32_t before = b.ResultCode();
    EXPECT_EQ(b.LockPort(3), kResultPortLocked);
    EXPECT_EQ(b.ResultDescription(), "Порт заблокирован KASSA1.4321.'Quorbin'");
    EXPECT_EQ(b.ResultCode(), before) << "the locked error leaves ResultCode";
    EXPECT_EQ(b.UnlockPort(), kResultPortLocked);
    EXPECT_EQ(a.UnlockPort(), kResultOk);
    EXPECT_EQ(b.LockPort(3), kResultOk);
    EXPECT_EQ(a.UnlockPort(), kResultPortLocked) << "now b holds it";
}

// Unlocking a port that does not exist succeeds and makes none. AdminUnlockPort touches only the
// port named, and AdminUnlockPorts touches every port.
TEST_F(HalvexTest, AdminUnlockCreatesNoPort)
{
    THalvex admin;
    EXPECT_EQ(admin.AdminUnlockPort(9), kResultOk);
    EXPECT_EQ(ports.Ports().Count(), 0u);

    THalvex a;
    a.LockPort(3);
    THalvex b;
    b.LockPort(4);
    EXPECT_EQ(admin.AdminUnlockPort(3), kResultOk);
    EXPECT_FALSE(a.Port()->State().Locked);
    EXPECT_TRUE(b.Port()->State().Locked);
    EXPECT_EQ(admin.AdminUnlockPorts(), kResultOk);
    EXPECT_FALSE(b.Port()->State().Locked);
}

// A protocol type set before OpenPort reaches the device made for port 3. OpenCheck on 5 then
// moves the client there, so the list holds only port 5.
TEST_F(HalvexTest, ChoosingAnotherComNumberDropsThePreviousPort)
{
    THalvex client;
    client.ProtocolType();
    client.SetProtocolType(1);
    client.OpenPort(3, 6, 100);
    EXPECT_EQ(devices.Get(3).protocolType, 1);
    client.OpenCheck(5, 30);
    EXPECT_EQ(ports.Ports().Count(), 1u);
    EXPECT_EQ(client.Port()->PortNumber(), 5);
    EXPECT_TRUE(client.Port()->State().CheckOpened);
    EXPECT_EQ(client.CloseCheck(5), kResultOk);
    EXPECT_FALSE(client.Port()->State().CheckOpened);
}

// Connect adds the client to the list once; Index is -1 before and 0 after. The second Connect
// only updates the row, with no event of its own, so the queue holds exactly one insert and one
// remove.
TEST_F(HalvexTest, ClientListFollowsConnectAndDestruction)
{
    TChangeQueue changes;
    clients.Clients().SetOnChange(changes.ClientHandler());
    std::int32_t id = 0;
    {
        THalvex client;
        id = client.ID();
        EXPECT_EQ(client.Index(), -1);
        client.Connect(77, "app", "comp");
        client.Connect(78, "app2", "comp2");
        EXPECT_EQ(client.Index(), 0);
        const std::vector<TClientInfo> rows = clients.Clients().Snapshot();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].AppPID, 78u);
        EXPECT_EQ(rows[0].AppName, "app2");
        EXPECT_EQ(ComObjects::Count(), 1u);
    }
    EXPECT_EQ(clients.Clients().Count(), 0u);
    EXPECT_EQ(ComObjects::Count(), 0u);
    const std::vector<TChangeMessage> expected = {{TChangeSource::Client, id, TChangeType::ctInsert},
                                                  {TChangeSource::Client, id, TChangeType::ctRemove}};
    EXPECT_EQ(changes.Drain(), expected);
    // The handler is cleared because it points into the local queue.
    clients.Clients().SetOnChange({});
}

// COM 4 goes as soon as its only client, which was holding its lock, is destroyed. COM 3 stays
// until both of its clients are gone, and then its serial port is closed.
TEST_F(HalvexTest, DestructionUnlocksClosesAndFreesThePort)
{
    {
        THalvex client;
        client.OpenPort(3, 6, 100);
        client.LockPort(3);
        THalvex other;
        other.OpenPort(3, 6, 100);
        {
            THalvex holder;
            holder.LockPort(4);
        }
        EXPECT_EQ(ports.Ports().Count(), 1u) << "COM 4 went with its only client";
    }
    EXPECT_EQ(ports.Ports().Count(), 0u);
    EXPECT_FALSE(devices.Get(3).serial->GetOpened());
}

TEST_F(HalvexTest, ComputerNameAndFileVersion)
{
    THalvex client;
    // The name is checked as non-empty and at most 15 characters long.
    EXPECT_LE(client.GetComputerName().size(), 15u);
    EXPECT_FALSE(client.GetComputerName().empty());
    EXPECT_EQ(client.FileVersion(), common::GetFileVersionInfoStr());
}

} // namespace
} // namespace halvex
