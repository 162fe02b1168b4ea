/*
 * Runs the real port and protocol classes against a device emulated on a pseudo-terminal, once for
 * the classic protocol and once for protocol 2. One test checks that thousands of exchanges in a
 * row all succeed with no NAKs; the other hangs the device up during an exchange and checks that
 * the same device path, once pointing at a new pty, works again.
 */
#include "ComPort.h"
#include "DriverError.h"
#include "PrinterProtocolFactory.h"
#include "PtyDevice.h"
#include "PtySupport.h"

#include <gtest/gtest.h>

namespace halvex::testing {
namespace {

// The device answers with the command code, error byte 0 and the rest of the command reversed.
std::string Answer(const std::string& command)
{
    // Example: command 11 01 00 8F 9F 02 gives 11 00 02 9F 8F 00 01; an empty command gives an
    // empty answer.
    if (command.empty()) return "";
    std::string answer = command.substr(0, 1) + '\0';
    answer.append(command.rbegin(), command.rend() - 1);
    return answer;
}

struct ProtocolCase {
    const char* name;
    std::int32_t protocolType;
    PtyDevice::Protocol device;
    std::int32_t unplugError; // what the exchange that meets the unplug raises
};

class SerialExchangeTest : public ::testing::TestWithParam<ProtocolCase> {
protected:
    void SetUp() override
    {
        params.ProtocolType = GetParam().protocolType;
        params.Timeout = 2000; // generous: only a failure would wait for it
        // The link must point at the pty before the port opens, and the device thread takes the
        // master away from pty, which keeps only its slave end.
        link.PointAt(pty);
        device = std::make_unique<PtyDevice>(pty.TakeMaster(), GetParam().device, Answer);
        port = std::make_shared<TComPort>(params, link.Path());
        port->Open();
        protocol = GetProtocolFactory(params.ProtocolType).Instance(port, params);
    }

    TCommandRec Command(int i) const
    {
        TCommandRec command;
        // The low and high bytes of i go into the command, so each exchange up to 65535 has its
        // own command and answer.
        command.Command = std::string{'\x11', static_cast<char>(i), static_cast<char>(i >> 8), '\x8F', '\x9F', '\x02'};
        command.Timeout = 2000;
        return command;
    }

    TConnectionParams params;
    Pty pty;
    DeviceLink link;
    std::unique_ptr<PtyDevice> device;
    std::shared_ptr<TComPort> port;
    std::shared_ptr<IPrinterProtocol> protocol;
};

TEST_P(SerialExchangeTest, ThousandsOfBackToBackExchangesNeverFail)
{
    constexpr int kExchanges = 3000;
    int failures = 0;
    for (int i = 0; i < kExchanges; ++i) {
        TCommandRec command = Command(i);
        try {
            protocol->Send(command);
            // A wrong answer counts as a failure without stopping the loop; after more than five
            // exceptions the loop gives up.
            if (command.Answer != Answer(command.Command)) ++failures;
        } catch (const std::exception& e) {
            ++failures;
            ADD_FAILURE() << "exchange " << i << ": " << e.what();
            if (failures > 5) break;
        }
    }
    EXPECT_EQ(failures, 0);
    // The device must have taken each command exactly once, and no NAK may have been counted.
    EXPECT_EQ(device->Commands(), kExchanges);
    EXPECT_EQ(params.NakCount, 0);
}

TEST_P(SerialExchangeTest, UnplugDuringAnExchangeThenReopen)
{
    TCommandRec first = Command(1);
    protocol->Send(first);

    // Command 2 makes the device close its master, so the exchange fails and the port must end up
    // closed.
    device->HangUpOnNextCommand();
    TCommandRec lost = Command(2);
    EXPECT_EQ(ErrorCodeOf([&] { protocol->Send(lost); }), GetParam().unplugError);
    EXPECT_FALSE(port->Opened());

    Pty replugged;
    // A new pty behind the same path plays plugging the device in again; the next Send must reopen
    // the port by itself.
    link.PointAt(replugged);
    device = std::make_unique<PtyDevice>(replugged.TakeMaster(), GetParam().device, Answer);
    TCommandRec next = Command(3);
    protocol->Send(next);
    EXPECT_EQ(next.Answer, Answer(next.Command));
    EXPECT_TRUE(port->Opened());
}

INSTANTIATE_TEST_SUITE_P(OverPty, SerialExchangeTest,
                         // Classic: the frame's ACK never comes. Protocol 2: the answer never
                         // comes, and reopening for the resend finds the device gone.
                         ::testing::Values(ProtocolCase{"Classic", 0, PtyDevice::Protocol::Classic, kErrNoConnection},
                                           ProtocolCase{"Protocol2", 1, PtyDevice::Protocol::Protocol2,
                                                        kErrPortUnavailable}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace halvex::testing
