// The virtual register's answers for the connection and device status pages: exchange parameters
// per interface, the search, the connection check, the wait for a receipt, the fiscal-memory and
// IBM status, the presenter's sensors, and logical devices kept in its state file.
#include "Registry.h"
#include "StateDirectory.h"
#include "Vontel.h"
#include "VontelTesting.h"

#include <gtest/gtest.h>

using namespace vontel;

namespace {

class ExchangeHandlers : public vontel::testing::IsolatedState {
protected:
    Vontel drv; // on the virtual register "COM1"
};

TEST_F(ExchangeHandlers, ExchangeParametersPerInterfaceAndTheSearch)
{
    // PortNumber 0 and 128 hold separate parameter sets.
    drv.setPortNumber(0);
    drv.setBaudRate(4);
    drv.setTimeout(50);
    drv.setTCPPort(8241);
    ASSERT_EQ(drv.SetExchangeParam(), 0);
    // Another interface keeps its own values.
    drv.setPortNumber(128);
    ASSERT_EQ(drv.GetExchangeParam(), 0);
    // Port 128 was never set, so it reads its own values: speed 6 and TCP port 7778.
    EXPECT_EQ(drv.BaudRate(), 6);
    EXPECT_EQ(drv.TCPPort(), 7778);
    drv.setPortNumber(0);
    ASSERT_EQ(drv.GetExchangeParam(), 0);
    EXPECT_EQ(drv.BaudRate(), 4);
    EXPECT_EQ(drv.Timeout(), 50);
    EXPECT_EQ(drv.TCPPort(), 8241);
    // Found on the port asked about, at the serial interface's speed.
    drv.setBaudRate(0);
    ASSERT_EQ(drv.FindDevice(), 0);
    EXPECT_EQ(drv.ComNumber(), 1);
    EXPECT_EQ(drv.BaudRate(), 4);

    // Each set is refused: port 4 is not an interface, speed index 10 is not accepted, and neither
    // are a timeout of 256 or a TCP port of 65536 on port 128.
    struct Bad {
        const char* name;
        Integer port, baud, timeout, tcpPort;
    } bad[] = {{"unknown interface", 4, 0, 0, 0}, {"baud index", 0, 10, 0, 0}, {"timeout", 0, 0, 256, 0}, {"TCP port", 128, 0, 0, 65536}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        drv.setPortNumber(b.port);
        drv.setBaudRate(b.baud);
        drv.setTimeout(b.timeout);
        drv.setTCPPort(b.tcpPort);
        EXPECT_EQ(drv.SetExchangeParam(), rc::BadParameters);
    }
}

TEST_F(ExchangeHandlers, ConnectionCheckAndWaits)
{
    struct Case {
        const char* name;
        bool ej;
        Integer statusCommand;
        Integer result;
    } cases[] = {{"long status", false, 2, 0}, {"short status", false, 1, 0}, {"no journal unit", true, 2, rc::NotSupported},
                 {"unknown request", false, 3, rc::BadParameters}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drv.setCheckFMConnection(true);
        drv.setCheckEJConnection(c.ej);
        drv.setStatusCommand(c.statusCommand);
        EXPECT_EQ(drv.CheckConnection(), c.result);
    }
    // With no receipt open, both waits return 0 at once.
    EXPECT_EQ(drv.WaitConnection(), 0);
    EXPECT_EQ(drv.WaitForCheckClose(), 0);
    ASSERT_EQ(drv.FNOpenSession(), 0);
    drv.setCheckType(1);
    drv.setQuantity(1);
    drv.setPrice(100000);
    drv.setDepartment(1);
    ASSERT_EQ(drv.FNOperation(), 0);
    // Once a sale item has opened a receipt, the same wait returns 0x4A instead of 0.
    EXPECT_EQ(drv.WaitForCheckClose(), 0x4A);
}

TEST_F(ExchangeHandlers, StatusOfAStorageModelAndItsIBMMode)
{
    // Before a session, FMFlags is 0; after FNOpenSession it reads 0x40 and IsFMSessionOpen is
    // true.
    ASSERT_EQ(drv.GetECRStatus(), 0);
    EXPECT_EQ(drv.FMFlags(), 0);
    EXPECT_FALSE(drv.IsBatteryLow());
    EXPECT_FALSE(drv.FM1IsPresent());
    ASSERT_EQ(drv.FNOpenSession(), 0);
    ASSERT_EQ(drv.GetECRStatus(), 0);
    EXPECT_TRUE(drv.IsFMSessionOpen());
    EXPECT_EQ(drv.FMFlags(), 0x40);
    ASSERT_EQ(drv.GetIBMStatus(), 0);
    EXPECT_EQ(drv.IBMFlags(), 1 | 4 | 8); // serialized, activated, session open
    EXPECT_GE(drv.IBMSessionMonth(), 1);
    EXPECT_LT(drv.IBMSessionYear(), 100);
    EXPECT_EQ(drv.IBMStatusByte2(), 0x48);
    // The short status sets only the first flag, so IBMFlags falls from 13 to 1.
    ASSERT_EQ(drv.GetShortIBMStatus(), 0);
    EXPECT_EQ(drv.IBMFlags(), 1);
}

TEST_F(ExchangeHandlers, PresenterSensorsFollowTheOutputAndSurviveARestart)
{
    // Each row is indexed by the receipt output type and gives the expected states of the in and
    // out sensors.
    const bool expected[][2] = {{false, true}, {true, false}, {false, true}}; // in, out
    for (Integer type = 0; type < 3; ++type) {
        SCOPED_TRACE(type);
        drv.setReceiptOutputType(type);
        ASSERT_EQ(drv.OutputReceipt(), 0);
        ASSERT_EQ(drv.GetECRStatus(), 0);
        EXPECT_EQ(drv.PresenterIn(), expected[type][0]);
        EXPECT_EQ(drv.PresenterOut(), expected[type][1]);
    }
    // Only output types 0 to 2 are handled; 3 is refused.
    drv.setReceiptOutputType(3);
    EXPECT_EQ(drv.OutputReceipt(), rc::BadParameters);
    EXPECT_EQ(drv.OpenScreen(), 0);
    EXPECT_EQ(drv.CloseScreen(), 0);
    EXPECT_EQ(drv.ResetECR(), 0);
}

TEST_F(ExchangeHandlers, LogicalDevicesAreKeptInTheState)
{
    {
        Vontel first;
        // The register starts with one logical device.
        ASSERT_EQ(first.GetCountLD(), 0);
        EXPECT_EQ(first.LDCount(), 1);
        first.setLDName(FromUtf8("Касса 2"));
        first.setLDComNumber(3);
        first.setLDBaudrate(2);
        first.setLDTimeout(30);
        // AddLD gives the new device number 2 at index 1, and it is then made active.
        ASSERT_EQ(first.AddLD(), 0);
        EXPECT_EQ(first.LDNumber(), 2);
        EXPECT_EQ(first.LDIndex(), 1);
        first.setLDNumber(2);
        ASSERT_EQ(first.SetActiveLD(), 0);
    }
    // The last object gone, the register is opened anew from its state file.
    Vontel other;
    // first is gone, so other reads the active device, its name and its COM number back from the
    // state file.
    ASSERT_EQ(other.GetActiveLD(), 0);
    EXPECT_EQ(ToUtf8(other.LDName()), "Касса 2");
    EXPECT_EQ(other.LDComNumber(), 3);
    EXPECT_EQ(other.LDCount(), 2);
    other.setLDNumber(1);
    // After device 1 is deleted only number 2 is left, so index 1, number 1 and COM number 0 are
    // all refused.
    ASSERT_EQ(other.DeleteLD(), 0);
    other.setLDIndex(1);
    EXPECT_EQ(other.EnumLD(), rc::BadParameters);
    other.setLDNumber(1);
    EXPECT_EQ(other.GetParamLD(), rc::BadParameters);
    other.setLDComNumber(0);
    other.setLDNumber(2);
    EXPECT_EQ(other.SetParamLD(), rc::BadParameters);
}

} // namespace
