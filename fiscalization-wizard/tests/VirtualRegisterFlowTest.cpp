// The registration run end to end on the in-process virtual register.
#include "BusyRetry.h"
#include "DriverAccess.h"
#include "Errors.h"
#include "FakeClock.h"
#include "QtPrinters.h"
#include "RegReport.h"
#include "Registration.h"
#include "ReportPrinter.h"
#include "WizardUtils.h"

#include <Registry.h>
#include <VontelTesting.h>

#include <gmock/gmock.h>

namespace pellingo {
namespace {

// Each test opens a fresh virtual register on COM1 inside isolated state.
class VirtualRegisterFlow : public vontel::testing::IsolatedState {
protected:
    void SetUp() override
    {
        IsolatedState::SetUp();
        // The busy-retry settings are global. They are saved and pointed at the fake clock, so
        // retries on busy codes sleep on it and can be counted, and TearDown restores them for the
        // next test.
        saved = BusyRetryConfig();
        BusyRetryConfig().clock = &clock;
        device = emu::OpenVirtualRegister("COM1");
    }
    void TearDown() override
    {
        BusyRetryConfig() = saved;
        IsolatedState::TearDown();
    }

    // A first registration with the OFD enabled. TaxSystem and WorkMode are bit sets, and the RNM
    // is built from the INN and the register's serial.
    static TRegParams Registration()
    {
        TRegParams p;
        p.FirstTime = true;
        p.OFDEnabled = true;
        p.INN = "7700000000";
        p.RNM = MakeRNM("1", p.INN, "0012345678901234");
        p.User = QString::fromUtf8("ООО Ромашка");
        p.Cashier = QString::fromUtf8("Иванов");
        p.Address = QString::fromUtf8("г. Москва");
        p.OFDName = QString::fromUtf8("ОФД");
        p.OFDINN = "7704211201";
        p.OFDServer = "ofd.example.ru";
        p.OFDPort = 7777;
        p.TaxSystem = 0b11;
        p.WorkMode = 0b100;
        p.AutomatNumber = "A-17";
        p.Agent = 0;
        p.WorkModeEx = 0;
        p.FFD = 2;
        return p;
    }

    testing::FakeClock clock;
    BusyRetrySettings saved;
    std::shared_ptr<emu::VirtualRegister> device;
    vontel::Vontel drv;
};

TEST_F(VirtualRegisterFlow, RegistrationReadBackAndReport)
{
    const TRegParams p = Registration();
    WriteRegParams(drv, p);
    TRegParams result = p;
    ReadRegistrationResult(drv, result);
    EXPECT_EQ(result.INN, p.INN);
    EXPECT_EQ(result.RNM, p.RNM);
    EXPECT_EQ(result.KKTSerial, "0012345678901234");
    EXPECT_EQ(result.FNSerial, "9999078900012345");
    EXPECT_EQ(result.User, p.User);
    EXPECT_EQ(result.Cashier, p.Cashier);
    EXPECT_EQ(result.OFDINN, p.OFDINN);
    EXPECT_EQ(result.TaxSystem, 0b11);
    EXPECT_EQ(result.WorkMode, 0b100);
    EXPECT_EQ(result.ReasonCode, 0);
    EXPECT_GT(result.DocNumber, 0);
    EXPECT_FALSE(result.FiscalSign.isEmpty());
    EXPECT_EQ(ReadTableText(drv, 24, 1, 1), "A-17") << "the automat number, through model parameter 75";
    EXPECT_EQ(ReadTableText(drv, 19, 1, 1), "ofd.example.ru");
    EXPECT_EQ(ReadTableValue(drv, 19, 1, 2), 7777);
    EXPECT_EQ(ReadFFDVersion(drv), 2);

    TSlip slip = MakeReportSlip(ReportCharsPerLine(drv));
    // The report is laid out at the register's width of 48 characters per line.
    EXPECT_EQ(slip.Width(), 48);
    PrintRegReport(slip, result, true);
    const std::size_t before = device->transient().printed.size();
    PrintReportLines(drv, slip.Lines());
    const auto& tape = device->transient().printed;
    // The tape grows by the slip's lines plus nine more, the last of which is the cut.
    ASSERT_EQ(tape.size(), before + slip.Lines().size() + 8 + 1);
    EXPECT_EQ(tape[before], slip.Lines().at(0).toStdString());
    EXPECT_EQ(tape.back().rfind("--", 0), 0u) << "cut, the model has a cutter";
}

TEST_F(VirtualRegisterFlow, SecondRegistrationIsRefusedAndCancelled)
{
    WriteRegParams(drv, Registration());
    try {
        WriteRegParams(drv, Registration());
        FAIL() << "registered twice";
    } catch (const EDriverError& e) {
        EXPECT_EQ(e.code(), 0x5E);
    }
}

TEST_F(VirtualRegisterFlow, ReRegistrationsAndANewStorage)
{
    WriteRegParams(drv, Registration());
    TRegParams p = Registration();
    p.FirstTime = false;
    p.ReasonCode = 3;
    p.FFD = 3;
    // The extended reason codes form a 32-bit set with its top bit on. They are read back from
    // table 18, field 22 and compared as unsigned, so the top bit is not read as a sign.
    p.ReasonCodesEx = 0x80000004;
    p.User = QString::fromUtf8("ООО Лютик");
    WriteRegParams(drv, p);
    TRegParams result;
    ReadRegistrationResult(drv, result);
    EXPECT_EQ(result.ReasonCode, 3);
    EXPECT_EQ(result.User, p.User);
    EXPECT_EQ(result.FNSerial, "9999078900012345");
    EXPECT_EQ(static_cast<std::uint32_t>(ReadTableValue(drv, 18, 1, 22)), 0x80000004u);
    EXPECT_EQ(ReadFFDVersion(drv), 3);

    // The same re-registration params with NewFN set: the storage serial moves to the next one,
    // and the reason code read back becomes 1.
    p.NewFN = true;
    WriteRegParams(drv, p);
    ReadRegistrationResult(drv, result);
    EXPECT_EQ(result.ReasonCode, 1) << "family A re-registers a replaced storage with reason 1";
    EXPECT_EQ(result.FNSerial, "9999078900012346");
}

// The register takes the extended work mode and the agent sign as tags of the registration
// document and keeps them in its storage's registration, where a re-registration reads them.
TEST_F(VirtualRegisterFlow, TheSignsSentAsTagsAreReadBackFromTheStorage)
{
    // Before any registration the storage has nothing to read, so the result is empty.
    EXPECT_FALSE(ReadFNRegistration(drv).has_value()) << "nothing registered yet";
    TRegParams p = Registration();
    p.WorkModeEx = 0b0101;
    p.Agent = 0b0100;
    WriteRegParams(drv, p);
    std::optional<TFNRegistration> registered = ReadFNRegistration(drv);
    ASSERT_TRUE(registered.has_value());
    EXPECT_EQ(registered->WorkModeEx, 0b0101);
    EXPECT_EQ(registered->TaxSystem, 0b11);
    // The agent sign is read from the registration document, found by its number.
    EXPECT_EQ(ReadAgentSign(drv, registered->DocNumber), std::optional<std::uint8_t>(0b0100));

    p.FirstTime = false;
    p.ReasonCode = 3;
    p.Agent = 0;
    p.WorkModeEx = 0;
    WriteRegParams(drv, p);
    registered = ReadFNRegistration(drv);
    ASSERT_TRUE(registered.has_value());
    EXPECT_EQ(registered->WorkModeEx, 0);
    EXPECT_EQ(ReadAgentSign(drv, registered->DocNumber), std::optional<std::uint8_t>(0)) << "no agent sign";
    EXPECT_EQ(ReadAgentSign(drv, 9999), std::nullopt) << "no such document";
}

// A run cut short while the storage answered "busy" (the program ended between the tags and the
// report) leaves its document begun, with the lottery and agent tags sent for it. The next
// registration, with neither chosen, registers neither: the register holds what its report says.
TEST_F(VirtualRegisterFlow, ARunCutShortLeavesNothingToTheNext)
{
    {
        // A second driver, dropped at the end of the block, stands for the run that ended. It
        // begins the report, sends agent tag 1057 and the work-mode tags, and then gets code 80 on
        // the build.
        vontel::Vontel ended;
        ended.setReportTypeInt(0);
        ASSERT_EQ(ended.FNBeginRegistrationReport(), 0);
        SendTagByte(ended, 1057, 0b0100);
        SendWorkModeExTags(ended, 0b0100);
        // Injects result 80 for one FNBuildRegistrationReport call.
        device->InjectFault(vontel::MethodId::FNBuildRegistrationReport, 80, 1);
        ASSERT_EQ(ended.FNBuildRegistrationReport(), 80);
    }
    TRegParams p = Registration();
    p.TaxSystem = 0b10; // "УСН доход" only
    // The main driver's registration must not pick up the tags sent for the begun document.
    WriteRegParams(drv, p);
    const std::optional<TFNRegistration> registered = ReadFNRegistration(drv);
    ASSERT_TRUE(registered.has_value());
    EXPECT_EQ(registered->TaxSystem, 0b10);
    EXPECT_EQ(registered->WorkModeEx, 0) << "no lottery";
    EXPECT_EQ(ReadAgentSign(drv, registered->DocNumber), std::optional<std::uint8_t>(0)) << "no agent sign";
}

TEST_F(VirtualRegisterFlow, BusyDeviceAndFormatVersionCodes)
{
    // Two busy answers are injected on begin and one code 75 on build. WriteRegParams retries
    // through all three, so the fake clock counts one sleep per retried answer.
    device->InjectFault(vontel::MethodId::FNBeginRegistrationReport, 80, 2);
    device->InjectFault(vontel::MethodId::FNBuildRegistrationReport, 75, 1);
    TRegParams p = Registration();
    p.FFD = 1;
    WriteRegParams(drv, p);
    EXPECT_EQ(clock.Sleeps(), 3);
    EXPECT_EQ(ReadFFDVersion(drv), 0) << "family A keeps FFD 1.0 new as 0";
}

TEST_F(VirtualRegisterFlow, NetworkTables)
{
    EXPECT_EQ(ReadTableValue(drv, 16, 1, 1), 0) << "DHCP";
    EXPECT_EQ(ReadTableValue(drv, 16, 1, 2), 10) << "address obtained";
    EXPECT_EQ(ReadTableValue(drv, 21, 1, 4), 7778);
    // Table 16, field 1 changes from DHCP (0) to 1, and the switch in table 21, field 9 accepts 1.
    WriteTableValue(drv, 16, 1, 1, 1);
    WriteTableValue(drv, 21, 1, 9, 1);
    EXPECT_EQ(ReadTableValue(drv, 16, 1, 1), 1);
    EXPECT_THROW(WriteTableValue(drv, 21, 1, 9, 2), EDriverError) << "a switch takes 0 or 1";
}

} // namespace
} // namespace pellingo
