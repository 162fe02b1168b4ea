/*
 * Tests TComPort against a pseudo-terminal. The fixture points a link at a fresh pty, the port
 * opens the link's path, and each test plays the device through the pty. LogCapture records the
 * port's log, so tests check log lines in order as well as error codes and texts. Cases cover
 * opening, busy and missing ports, line settings, reads and their time-outs, Purge, hang-up and
 * reopening, and paths taken from a port map.
 */
#include "ComPort.h"
#include "DriverError.h"
#include "ProtocolTestSupport.h"
#include "PtySupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>

namespace halvex::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Each test gets its own pty, a link aimed at it, COM number 3 and a 100 ms general time-out.
class ComPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        link.PointAt(pty);
        params.ComNumber = 3;
        params.Timeout = 100;
    }

    LogCapture log;
    Pty pty;
    DeviceLink link;
    TConnectionParams params;
};

TEST_F(ComPortTest, OpensAndClosesWithHandleTexts)
{
    TComPort port(params, link.Path());
    // The device name follows ComNumber, not the path the port opens.
    EXPECT_EQ(port.DeviceName(), "COM3");
    EXPECT_EQ(port.HandleStr(), "Invalid Handle");
    port.Open();
    EXPECT_TRUE(port.Opened());
    // Once open, the handle text is a plain integer: parsing it and printing it again gives the
    // same text.
    EXPECT_EQ(port.HandleStr(), std::to_string(std::stoi(port.HandleStr())));
    port.Open(); // no second open
    port.Close();
    port.Close();
    EXPECT_FALSE(port.Opened());
    EXPECT_EQ(port.HandleStr(), "Invalid Handle");
    // The expected sequence shows the first Close reaching step 3, while the second Close, on a
    // closed port, logs only step 1.
    EXPECT_TRUE(log.ContainsInOrder({"TComPort Close.1", "TComPort Close.2", "TComPort Close.3", "TComPort Close.1"}));
}

TEST_F(ComPortTest, MissingPortIsUnavailable)
{
    TComPort port(params, link.Folder() + "/nothing");
    try {
        port.Open();
        ADD_FAILURE() << "opened";
    } catch (const EDriverError& e) {
        EXPECT_EQ(e.ErrorCode(), kErrPortUnavailable);
        EXPECT_STREQ(e.what(), "СOM порт недоступен");
    }
    EXPECT_EQ(port.HandleStr(), "InvalidHandle");
    const std::string path = link.Folder() + "/nothing";
    // The system's reason in the user's language: "Нет такого файла или каталога" under ru_RU.
    const std::string reason = std::strerror(ENOENT);
    // The reason comes from strerror rather than a fixed text, so the check holds under any
    // locale. The log line carries it with the path in parentheses, and LastOpenError keeps "path:
    // reason".
    EXPECT_TRUE(log.ContainsInOrder({"[ERROR] TComPort CreateFile ERROR: 0x00000002, " + reason + " (" + path + ")"}));
    EXPECT_EQ(port.LastOpenError(), path + ": " + reason);
}

TEST_F(ComPortTest, ReconnectPortTriesThreeTimes)
{
    params.ReconnectPort = true;
    TComPort port(params, link.Folder() + "/nothing");
    EXPECT_EQ(ErrorCodeOf([&] { port.Open(); }), kErrPortUnavailable);
    // The second check rules out a fourth attempt, so ReconnectPort means exactly three tries.
    EXPECT_TRUE(log.ContainsInOrder({"CreateFile ERROR", "CreateFile ERROR", "CreateFile ERROR"}));
    EXPECT_FALSE(log.ContainsInOrder({"CreateFile ERROR", "CreateFile ERROR", "CreateFile ERROR", "CreateFile ERROR"}));
}

TEST_F(ComPortTest, PortHeldElsewhereIsBusy)
{
    struct Case {
        const char* name;
        bool reconnect;
    };
    // A second TComPort on the same path is refused with kErrPortBusy whether or not ReconnectPort
    // is set, and the first stays open.
    for (const Case c : {Case{"one attempt", false}, Case{"busy is not retried", true}}) {
        SCOPED_TRACE(c.name);
        params.ReconnectPort = c.reconnect;
        TComPort first(params, link.Path());
        first.Open();
        TComPort second(params, link.Path());
        try {
            second.Open();
            ADD_FAILURE() << "opened twice";
        } catch (const EDriverError& e) {
            EXPECT_EQ(e.ErrorCode(), kErrPortBusy);
            EXPECT_STREQ(e.what(), "СOM порт занят другим приложением");
        }
        EXPECT_TRUE(first.Opened());
        first.Close();
        EXPECT_NO_THROW(second.Open()); // free again once the first lets go
    }
}

TEST_F(ComPortTest, PortLockedByAnotherProgramIsBusy)
{
    // An exclusive flock taken through another descriptor is reported as busy, the same as a
    // second TComPort.
    common::UniqueFd other(::open(link.Path().c_str(), O_RDWR | O_NOCTTY));
    ASSERT_TRUE(other);
    ASSERT_EQ(::flock(other.Get(), LOCK_EX | LOCK_NB), 0);
    TComPort port(params, link.Path());
    EXPECT_EQ(ErrorCodeOf([&] { port.Open(); }), kErrPortBusy);
}

TEST_F(ComPortTest, OpensAtTheIndexedBaudRateIn8N1RawWithoutFlowControl)
{
    struct Case {
        std::int32_t index;
        speed_t speed;
    };
    // BaudRate is an index: 0 gives 2400, 1 gives 4800, 2 gives 9600, 6 gives 115200 and 9 gives
    // 921600. The out-of-range indexes -1 and 10 both give 4800.
    const Case cases[] = {{0, B2400}, {1, B4800}, {2, B9600}, {6, B115200}, {9, B921600}, {-1, B4800}, {10, B4800}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        params.BaudRate = c.index;
        TComPort port(params, link.Path());
        port.Open();
        termios t {};
        ASSERT_EQ(::tcgetattr(pty.Master(), &t), 0); // the master reads back the line's settings
        EXPECT_EQ(::cfgetospeed(&t), c.speed);
        EXPECT_EQ(::cfgetispeed(&t), c.speed);
        // The line is 8 data bits, no parity, one stop bit and no flow control. Input is not
        // translated, mode is non-canonical without echo or signals, and output is not processed.
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
    }
}

TEST_F(ComPortTest, WritesAndReadsBytes)
{
    TComPort port(params, link.Path());
    port.Open();
    // NUL, XON, XOFF, CR, LF, DEL and 0xFF are all bytes that a line not in raw mode could alter
    // or swallow.
    const std::string all = std::string("\x00\x11\x13\x0D\x0A\x7F\xFF", 7);
    port.Write(all);
    EXPECT_EQ(pty.Read(all.size()), all); // every byte value passes untouched
    pty.Write(all);
    port.SetCmdTimeout(1000);
    char c = 0;
    // The first byte comes through ReadChar and the rest through Read, so both read paths draw on
    // the same input.
    ASSERT_TRUE(port.ReadChar(c));
    EXPECT_EQ(c, '\x00');
    EXPECT_EQ(port.Read(6), all.substr(1));
    EXPECT_EQ(port.Read(0), "");
    port.Write("");
}

// Three bytes are asked for and two are sent. After the 50 ms command time-out, Read throws
// kErrNoConnection and logs a ReadFile error.
TEST_F(ComPortTest, ShortReadFailsWithTheReadFileError)
{
    TComPort port(params, link.Path());
    port.Open();
    port.SetCmdTimeout(50);
    pty.Write("ab");
    try {
        port.Read(3);
        ADD_FAILURE() << "read succeeded";
    } catch (const EDriverError& e) {
        EXPECT_EQ(e.ErrorCode(), kErrNoConnection);
        EXPECT_STREQ(e.what(), "Нет связи");
    }
    EXPECT_TRUE(log.ContainsInOrder({"[ERROR] TComPort ReadFile ERROR: 0x0000006e"}));
    EXPECT_TRUE(port.Opened()); // a time-out is no removal
}

// Silence makes ReadChar return false instead of throwing, and only after at least the 30 ms
// command time-out. ReadChar2 behaves the same.
TEST_F(ComPortTest, ReadCharTimesOutWithoutError)
{
    TComPort port(params, link.Path());
    port.Open();
    port.SetCmdTimeout(30);
    const auto start = Clock::now();
    char c = 0;
    EXPECT_FALSE(port.ReadChar(c));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_FALSE(port.ReadChar2(c));
}

TEST_F(ComPortTest, PauseBetweenBytesEndsARead)
{
    // One byte, then silence: the read ends after the byte interval (the general time-out), not
    // after the whole command time-out.
    params.Timeout = 40;
    TComPort port(params, link.Path());
    port.Open();
    port.SetCmdTimeout(10000);
    pty.Write("x");
    const auto start = Clock::now();
    EXPECT_EQ(ErrorCodeOf([&] { port.Read(2); }), kErrNoConnection);
    // The command time-out is 10000 ms and the bound is 5000 ms, so only the 40 ms interval after
    // "x" can end the read in time.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(5000));
}

TEST_F(ComPortTest, PurgeDropsReceivedBytesButDeliversWrittenOnes)
{
    TComPort port(params, link.Path());
    port.Open();
    port.SetCmdTimeout(1000);
    pty.Write("stale");
    char c = 0;
    ASSERT_TRUE(port.ReadChar(c)); // the stale bytes have arrived
    port.Write("\x06");
    // What is left of "stale" is unread at this point, and the ACK was written just before.
    port.Purge();
    EXPECT_EQ(pty.Read(1), "\x06"); // the last ACK of an exchange survives the next purge
    port.SetCmdTimeout(20);
    // After the purge, nothing is left to read within 20 ms.
    EXPECT_FALSE(port.ReadChar(c));
}

TEST_F(ComPortTest, AnswerReadInPiecesComesWholeAndPurgeDropsWhatWasReadAhead)
{
    TComPort port(params, link.Path());
    port.Open();
    port.SetCmdTimeout(1000);
    port.Write("\x05");
    EXPECT_EQ(pty.Read(1), "\x05");
    pty.Write("ABCDEF");
    // Reads of 2 and then 3 bytes each return exactly that many bytes of the 6-byte answer,
    // leaving "F" behind.
    EXPECT_EQ(port.Read(2), "AB");
    EXPECT_EQ(port.Read(3), "CDE");
    port.Purge(); // "F", read ahead or still queued, is stale now
    pty.Write("Z");
    char c = 0;
    ASSERT_TRUE(port.ReadChar(c));
    EXPECT_EQ(c, 'Z');
    port.Purge(); // nothing waiting
    port.SetCmdTimeout(20);
    EXPECT_FALSE(port.ReadChar(c));
}

// Before any Open, reads and SetCmdTimeout throw kErrNoConnection, and each logs its own failure.
// Purge opens the port, and Write reopens it after Close and delivers the byte.
TEST_F(ComPortTest, ClosedPortFailsReadsAndTimeoutsButPurgeAndWriteReopen)
{
    TComPort port(params, link.Path());
    char c = 0;
    EXPECT_EQ(ErrorCodeOf([&] { port.ReadChar(c); }), kErrNoConnection);
    EXPECT_EQ(ErrorCodeOf([&] { port.Read(1); }), kErrNoConnection);
    EXPECT_EQ(ErrorCodeOf([&] { port.SetCmdTimeout(100); }), kErrNoConnection);
    EXPECT_TRUE(log.ContainsInOrder({"ReadFile ERROR: 0x00000009", "ClearCommError function failed",
                                     "SetCommTimeOuts ERROR: 0x00000009"}));
    port.Purge();
    EXPECT_TRUE(port.Opened());
    port.Close();
    port.Write("w");
    EXPECT_TRUE(port.Opened());
    EXPECT_EQ(pty.Read(1), "w");
}

TEST_F(ComPortTest, HangUpClosesThePortAndTheNextOpenReopens)
{
    TComPort port(params, link.Path());
    port.Open();
    port.SetCmdTimeout(1000);
    // The next read throws and the port closes itself, logging the removal chain down to step 3 of
    // Close. Open then reports the port unavailable until the link points at a new pty.
    pty.CloseMaster(); // unplugged
    char c = 0;
    EXPECT_EQ(ErrorCodeOf([&] { port.ReadChar(c); }), kErrNoConnection);
    EXPECT_FALSE(port.Opened());
    EXPECT_TRUE(log.ContainsInOrder({"ReadFile ERROR: 0x00000005", "DEVICECHANGE: 8004", "DeviceChanged: 32772",
                                     "Device closed by deviceremovecomplete", "Close.3"}));
    EXPECT_EQ(ErrorCodeOf([&] { port.Open(); }), kErrPortUnavailable); // still unplugged

    // Repointing the link lets the same TComPort object open again by the same path.
    Pty replugged;
    link.PointAt(replugged);
    port.Open();
    port.Write("ok");
    EXPECT_EQ(replugged.Read(2), "ok");
}

TEST_F(ComPortTest, HangUpWhileWritingReopensOrFails)
{
    TComPort port(params, link.Path());
    port.Open();
    pty.CloseMaster();
    // A write to a hung-up line raises kErrPortUnavailable rather than kErrNoConnection, and the
    // port ends up closed.
    EXPECT_EQ(ErrorCodeOf([&] { port.Write("x"); }), kErrPortUnavailable);
    EXPECT_FALSE(port.Opened());
}

TEST_F(ComPortTest, PathComesFromThePortMap)
{
    const std::string mapFile = link.Folder() + "/ports.ini";
    // COM3 maps to the pty path in the [Ports] section. COM1 maps to "virtual", which fails as
    // unavailable with a log line naming it a virtual register.
    std::ofstream(mapFile) << "[Ports]\nCOM3=" << link.Path() << "\nCOM1=virtual\n";
    TComPort port(params, PortMapResolver(mapFile));
    port.Open();
    port.Write("m");
    EXPECT_EQ(pty.Read(1), "m");

    params.ComNumber = 1;
    TComPort virtualPort(params, PortMapResolver(mapFile));
    EXPECT_EQ(ErrorCodeOf([&] { virtualPort.Open(); }), kErrPortUnavailable);
    EXPECT_TRUE(log.ContainsInOrder({"CreateFile ERROR: 0x00000002, COM1 is a virtual register"}));
}

TEST_F(ComPortTest, NotATerminalFailsToConfigureAndStaysClosed)
{
    const std::string file = link.Folder() + "/plain";
    std::ofstream(file) << "x";
    TComPort port(params, file);
    // The path exists, so the failure is kErrNoConnection from applying the line settings, not
    // kErrPortUnavailable.
    EXPECT_EQ(ErrorCodeOf([&] { port.Open(); }), kErrNoConnection);
    EXPECT_FALSE(port.Opened());
    EXPECT_TRUE(log.ContainsInOrder({"SetCommState ERROR"}));
    // The failed set-up left no lock behind.
    common::UniqueFd fd(::open(file.c_str(), O_RDONLY));
    EXPECT_EQ(::flock(fd.Get(), LOCK_EX | LOCK_NB), 0);
}

} // namespace
} // namespace halvex::testing
