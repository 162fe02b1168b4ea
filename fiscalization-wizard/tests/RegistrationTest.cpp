/*
 * Checks, through a scripted device that logs each driver call as a line, the calls WriteRegParams
 * sends to register a fiscal storage, and what ReadRegistrationResult reads back. Each test picks
 * a model with UseModel, starts from Base()'s parameters changed per case, and compares Log() with
 * an expected sequence joined from shared heads by operator+. reg() sets per-method answer codes
 * and fields before a run and counts the calls after it. Where busy answers are retried,
 * BusyRetryConfig is pointed at a FakeClock and restored afterwards.
 */
#include "BusyRetry.h"
#include "Errors.h"
#include "FakeClock.h"
#include "Registration.h"
#include "ScriptedDevice.h"

#include <Journal.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

namespace pellingo {
namespace {

using ::testing::ElementsAre;
using vontel::Integer;
using Lines = std::vector<std::string>;

// A first registration with every text that goes to table 18 set to a short, distinct value, so
// each write can be told apart in the log. Agent, extended modes and work mode are 0 and FFD is 2;
// the cases below vary these.
TRegParams Base()
{
    TRegParams p;
    p.FirstTime = true;
    p.INN = "7700000000";
    p.RNM = "0000000001043105";
    p.User = "U";
    p.Cashier = "C";
    p.Address = "A";
    p.OFDName = "O";
    p.OFDUrl = "ou";
    p.OFDINN = "7704211201";
    p.TaxOfficeURL = "t";
    p.PayPlace = "pp";
    p.SenderEmail = "e";
    p.TaxSystem = 1;
    p.WorkMode = 0;
    p.WorkModeEx = 0;
    p.Agent = 0;
    p.FFD = 2;
    return p;
}

// Takes the left list by value so the shared constants stay untouched, and lets an expected log be
// joined from a head and the steps that follow it.
Lines operator+(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Steps 1 to 4 on a model of family B (so also family A): the metrics read twice, table 10
// field 32, the nine texts of table 18.
const Lines kHeadFamilyB = {"GetDeviceMetrics", "GetDeviceMetrics", "struct 10..32", "write 10.1.32=1",
                          "param 72", "write 18.1.7=U", "param 72", "write 18.1.8=C", "param 72", "write 18.1.9=A",
                          "param 72", "write 18.1.10=O", "param 72", "write 18.1.11=ou", "param 72",
                          "write 18.1.12=7704211201", "param 72", "write 18.1.13=t", "param 72", "write 18.1.14=pp",
                          "param 72", "write 18.1.15=e"};
// The same head as family B's, without the table 10 field 32 read and write; model 17 gets this
// one.
const Lines kHeadOther = {"GetDeviceMetrics", "GetDeviceMetrics", "param 72", "write 18.1.7=U", "param 72",
                        "write 18.1.8=C", "param 72", "write 18.1.9=A", "param 72", "write 18.1.10=O", "param 72",
                        "write 18.1.11=ou", "param 72", "write 18.1.12=7704211201", "param 72", "write 18.1.13=t",
                        "param 72", "write 18.1.14=pp", "param 72", "write 18.1.15=e"};
// Step 7 asks for model 19 whatever the work mode; step 8 writes the format version on family A.
const Lines kFFD2FamilyA = {"GetDeviceMetrics", "GetDeviceMetrics", "struct 10..4", "write 10.1.4=2"};

// One run of CallLogs: the model picked, how Base()'s parameters are changed, and the whole call
// log expected.
struct Case {
    const char* name;
    int model;
    std::function<void(TRegParams&)> change;
    Lines log;
};

class RegistrationSequence : public testing::ScriptedDevice {};

TEST_F(RegistrationSequence, CallLogs)
{
    // The report calls carry INN, RNM, tax system and work mode from Base(); a re-registration's
    // call adds the reason code after them, as in rebuild + " reason 3" below.
    const std::string build = "FNBuildRegistrationReport 7700000000 0000000001043105 tax 1 mode 0";
    const std::string rebuild = "FNBuildReregistrationReport 7700000000 0000000001043105 tax 1 mode 0";
    const std::vector<Case> cases = {
        {"first registration, family A, no agent and no extended modes: no tags", 16, [](TRegParams&) {},
         kHeadFamilyB + kFFD2FamilyA + Lines{"FNGetStatus", "FNBeginRegistrationReport type 0", "WaitForPrinting", build}},
        {"first registration, other model: agent and extended modes into table 18 even when 0", 17,
         [](TRegParams& p) { p.FFD = 3; },
         kHeadOther + Lines{"param 72", "struct 18..16", "write 18.1.16=0", "param 72", "struct 18..21", "write 18.1.21=0",
                          "GetDeviceMetrics", "GetDeviceMetrics", "struct 17..17", "write 17.1.17=3", "struct 17..3",
                          "write 17.1.3=2", "FNGetStatus", "FNBeginRegistrationReport type 0", "WaitForPrinting", build}},
        {"family A with agent, extended modes and cashier INN: tags inside the document", 16,
         [](TRegParams& p) {
             // Agent 0b100 gives tag 1057=4, and WorkModeEx 0b1001 gives tags 1207=1 and 1221=1;
             // all are sent between the report's begin and the printing wait.
             p.Agent = 0b100;
             p.WorkModeEx = 0b1001;
             p.CashierINN = "500100732259";
         },
         kHeadFamilyB + kFFD2FamilyA +
             Lines{"FNGetStatus", "FNBeginRegistrationReport type 0", "tag 1057=4", "tag 1207=1", "tag 1221=1", "tag 1203=500100732259",
                 "WaitForPrinting", build}},
        {"OFD settings and the automatic device's number", 16,
         [](TRegParams& p) {
             // With OFD enabled, the server and port go to table 19, and work mode 0b100 brings
             // the automat number into table 24. The expected log then keeps only one of the two
             // metrics reads before the format write.
             p.OFDEnabled = true;
             p.OFDServer = "ofd.ru";
             p.OFDPort = 7777;
             p.WorkMode = 0b100;
             p.AutomatNumber = "A-17";
         },
         kHeadFamilyB + Lines{"param 73", "write 19.1.1=ofd.ru", "param 73", "struct 19..2", "write 19.1.2=7777",
                            "GetDeviceMetrics", "param 75", "write 24.1.1=A-17"} +
             Lines(kFFD2FamilyA.begin() + 1, kFFD2FamilyA.end()) +
             Lines{"FNGetStatus", "FNBeginRegistrationReport type 0", "WaitForPrinting",
                 "FNBuildRegistrationReport 7700000000 0000000001043105 tax 1 mode 4"}},
        {"automatic mode on model 19: no automat number", 19,
         [](TRegParams& p) {
             // On model 19, automatic mode writes no table 24, and with OFDServer and OFDPort
             // unset, table 19 gets an empty server and port 0. The head here skips its table 10
             // field 32 steps.
             p.OFDEnabled = true;
             p.WorkMode = 0b100;
         },
         Lines{"GetDeviceMetrics", "GetDeviceMetrics"} + Lines(kHeadFamilyB.begin() + 4, kHeadFamilyB.end()) +
             Lines{"param 73", "write 19.1.1=", "param 73", "struct 19..2", "write 19.1.2=0"} + kFFD2FamilyA +
             Lines{"FNGetStatus", "FNBeginRegistrationReport type 0", "WaitForPrinting",
                 "FNBuildRegistrationReport 7700000000 0000000001043105 tax 1 mode 4"}},
        {"re-registration with FFD 1.05: no extended reasons", 16,
         [](TRegParams& p) {
             // On FFD 2 the extended reasons are not written; only the reason code reaches the
             // re-registration report.
             p.FirstTime = false;
             p.ReasonCode = 3;
             p.ReasonCodesEx = 5;
         },
         kHeadFamilyB + kFFD2FamilyA +
             Lines{"FNGetStatus", "FNBeginRegistrationReport type 2", "WaitForPrinting", rebuild + " reason 3"}},
        {"re-registration with FFD 1.1: extended reasons into table 18 field 22", 16,
         [](TRegParams& p) {
             p.FirstTime = false;
             p.ReasonCode = 3;
             p.FFD = 3;
             // 0x80000001 is 2147483649; in table 18 field 22 it shows as 2147483649 − 2^32 =
             // −2147483647, the same 32 bits read as signed.
             p.ReasonCodesEx = 0x80000001;
         },
         kHeadFamilyB + Lines{"GetDeviceMetrics", "GetDeviceMetrics", "struct 10..4", "write 10.1.4=3"} +
             Lines{"FNGetStatus", "FNBeginRegistrationReport type 2", "param 72", "write 18.1.22=-2147483647", "WaitForPrinting",
                 rebuild + " reason 3"}},
        {"new fiscal storage on family A: re-registration with reason 1", 16,
         [](TRegParams& p) {
             p.FirstTime = false;
             // A new storage on model 16 begins the report with type 1 and builds a
             // re-registration with reason 1 in place of the given 3.
             p.NewFN = true;
             p.ReasonCode = 3;
         },
         kHeadFamilyB + kFFD2FamilyA +
             Lines{"FNGetStatus", "FNBeginRegistrationReport type 1", "WaitForPrinting", rebuild + " reason 1"}},
        {"new fiscal storage on another model: a registration report", 17,
         [](TRegParams& p) {
             p.FirstTime = false;
             p.NewFN = true;
             p.FFD = 0;
         },
         kHeadOther + Lines{"param 72", "struct 18..16", "write 18.1.16=0", "param 72", "struct 18..21", "write 18.1.21=0",
                          "GetDeviceMetrics", "GetDeviceMetrics", "struct 17..17", "write 17.1.17=0",
                          "FNGetStatus", "FNBeginRegistrationReport type 1", "WaitForPrinting", build}},
    };
    // Each case reuses the fixture's driver. The exact comparison needs each case's log to start
    // empty after UseModel.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseModel(c.model);
        TRegParams p = Base();
        c.change(p);
        WriteRegParams(drv, p);
        EXPECT_EQ(Log(), c.log);
    }
    // Model 17 with a new storage and FFD 2 builds one registration report, yet the driver's
    // reason-code property reads 1 afterwards.
    UseModel(17);
    TRegParams p = Base();
    p.FirstTime = false;
    p.NewFN = true;
    WriteRegParams(drv, p);
    EXPECT_EQ(reg().CallsOf("FNBuildRegistrationReport").size(), 1u);
    EXPECT_EQ(drv.RegistrationReasonCode(), 1);
}

// The run waits up to 10 s an exchange; the calls after it (the report's printing on a register
// gone silent) wait the connection's own time-out again, also after an error.
TEST_F(RegistrationSequence, TheLongTimeOutIsTheRunsOnly)
{
    std::vector<Integer> timeouts;
    // Drops the fixture's link so the run must ask the provider for one; the provider records the
    // time-out it is asked with and links straight to the scripted device.
    drv.setLink(nullptr);
    drv.setLinkProvider([&](const vontel::ConnectionParams& params, Integer&) {
        timeouts.push_back(params.timeout);
        return std::make_shared<vontel::DirectLink>(device);
    });
    // 1000 ms stands for the connection's own time-out. The checks after each run, the failing one
    // included, show it put back, while the link made on the first run with 10000 also serves the
    // second.
    drv.setTimeout(1000);
    WriteRegParams(drv, Base());
    EXPECT_EQ(drv.Timeout(), 1000);
    reg().Codes("FNBuildRegistrationReport", {51});
    EXPECT_THROW(WriteRegParams(drv, Base()), EDriverError);
    EXPECT_EQ(drv.Timeout(), 1000);
    EXPECT_THAT(timeouts, ElementsAre(10000)) << "one link for both runs, made with the long time-out";
}

TEST_F(RegistrationSequence, ErrorsInsideTheDocumentCancelIt)
{
    struct ErrorCase {
        const char* method;
        bool cancelled;
    };
    // Code 51 on the first table write fails before the document begins. On the begin or the
    // build, the document is open, and the run's last call must be its cancel.
    const ErrorCase cases[] = {
        {"WriteTable", false},                 // before the document: nothing to cancel
        {"FNBeginRegistrationReport", true},
        {"FNBuildRegistrationReport", true},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.method);
        UseModel(16);
        reg().Codes(c.method, {51});
        EXPECT_THROW(WriteRegParams(drv, Base()), EDriverError);
        const Lines log = Log();
        EXPECT_EQ(log.back() == "FNCancelDocument", c.cancelled);
    }
    UseModel(16);
    reg().Codes("WaitForPrinting", {80});
    // Code 80 from the printer wait raises nothing, so the run ends as if printing had finished.
    EXPECT_NO_THROW(WriteRegParams(drv, Base())) << "the printer wait's result is not checked";
}

// A run cut short leaves its document begun, with the tags sent for it: the storage's status tells,
// and it is cancelled before the registration document, and only then. A storage still busy with it
// is waited for; one that refuses the cancel stops the run before the new document.
TEST_F(RegistrationSequence, ADocumentLeftBegunIsCancelledFirst)
{
    testing::FakeClock clock;
    const BusyRetrySettings saved = BusyRetryConfig();
    // Busy answers are retried with pauses, which the fake clock counts in place of sleeping. The
    // settings are put back at the end so the next test starts from them.
    BusyRetryConfig().clock = &clock;
    struct Case {
        const char* name;
        Integer document, data;
        bool busy; // the cancel answered 80 first
        Lines before; // the calls just before the registration document
    };
    // A current document or document data other than 0 in FNGetStatus's answer brings a cancel
    // right after the status read. With neither, the format write and the status read come just
    // before the begin. A cancel answered 80 is sent again.
    const Case cases[] = {
        {"nothing begun", 0, 0, false, {"write 10.1.4=2", "FNGetStatus"}},
        {"a registration report begun", 1, 1, false, {"FNGetStatus", "FNCancelDocument"}},
        {"tags sent without a document", 0, 1, false, {"FNGetStatus", "FNCancelDocument"}},
        {"the storage busy", 1, 0, true, {"FNCancelDocument -> 80", "FNCancelDocument"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseModel(16);
        reg().Answer("FNGetStatus", 0, {{"FNCurrentDocument", c.document}, {"FNDocumentData", c.data}});
        if (c.busy) reg().Codes("FNCancelDocument", {80, 0});
        WriteRegParams(drv, Base());
        const Lines log = Log();
        const auto begin = std::find(log.begin(), log.end(), "FNBeginRegistrationReport type 0");
        // Guards begin - 2: the begin needs at least two calls before it, else the slice would
        // start before the log.
        ASSERT_GE(begin - log.begin(), 2);
        EXPECT_EQ(Lines(begin - 2, begin), c.before);
    }
    // A cancel refused with 51 raises, and the registration document is never begun.
    UseModel(16);
    reg().Answer("FNGetStatus", 0, {{"FNCurrentDocument", Integer{1}}});
    reg().Codes("FNCancelDocument", {51});
    EXPECT_THROW(WriteRegParams(drv, Base()), EDriverError);
    EXPECT_TRUE(reg().CallsOf("FNBeginRegistrationReport").empty());
    BusyRetryConfig() = saved;
}

TEST_F(RegistrationSequence, BusyDeviceIsWaitedFor)
{
    testing::FakeClock clock;
    const BusyRetrySettings saved = BusyRetryConfig();
    BusyRetryConfig().clock = &clock;
    // Two 80s and then success on the begin, and 75 and then success on the build, give 3 and 2
    // calls. There is one sleep per non-zero answer, 2 + 1 = 3, and a retried step brings no
    // cancel.
    reg().Codes("FNBeginRegistrationReport", {80, 80, 0});
    reg().Codes("FNBuildRegistrationReport", {75, 0});
    WriteRegParams(drv, Base());
    BusyRetryConfig() = saved;
    EXPECT_EQ(reg().CallsOf("FNBeginRegistrationReport").size(), 3u);
    EXPECT_EQ(reg().CallsOf("FNBuildRegistrationReport").size(), 2u);
    EXPECT_EQ(clock.Sleeps(), 3);
    EXPECT_TRUE(reg().CallsOf("FNCancelDocument").empty());
}

TEST_F(RegistrationSequence, ReadBackFillsTheReport)
{
    auto journal = std::make_shared<vontel::MemoryJournal>();
    drv.setJournal(journal);
    reg().Answer("FNGetSerial", 0, {{"SerialNumber", vontel::FromUtf8("9999078900012345")}});
    // The time comes as a date value whose time part, 10:05:09, is joined to the date 2024-05-01.
    // INN's trailing spaces and RNM's leading space are trimmed on read-back.
    reg().Answer("FNGetFiscalizationResult", 0,
                 {{"Date", vontel::DateFromParts(2024, 5, 1)},
                  {"Time", vontel::Date{vontel::DateFromParts(1899, 12, 30, 10, 5, 9).value}},
                  {"INN", vontel::FromUtf8("7700000000  ")},
                  {"KKTRegistrationNumber", vontel::FromUtf8(" 0000000001043105")},
                  {"TaxType", Integer{3}},
                  {"WorkMode", Integer{5}},
                  {"RegistrationReasonCode", Integer{2}},
                  {"DocumentNumber", Integer{12}},
                  {"FiscalSignAsString", vontel::FromUtf8("3456789012")}});
    // Every table read gets the same " value ", so both KKTSerial and OFDINN read back as the
    // trimmed "value".
    reg().Answer("ReadTable", 0, {{"ValueOfFieldString", vontel::FromUtf8(" value ")}});
    TRegParams p = Base();
    p.FirstTime = false;
    ReadRegistrationResult(drv, p);
    EXPECT_EQ(p.FNSerial, "9999078900012345");
    EXPECT_EQ(p.DateTime, QDateTime(QDate(2024, 5, 1), QTime(10, 5, 9)));
    EXPECT_EQ(p.INN, "7700000000");
    EXPECT_EQ(p.RNM, "0000000001043105");
    EXPECT_EQ(p.TaxSystem, 3);
    EXPECT_EQ(p.WorkMode, 5);
    EXPECT_EQ(p.ReasonCode, 2);
    EXPECT_EQ(p.DocNumber, 12);
    EXPECT_EQ(p.FiscalSign, "3456789012");
    EXPECT_EQ(p.KKTSerial, "value");
    EXPECT_EQ(p.OFDINN, "value");
    EXPECT_EQ(p.VersionKKT, "001");
    EXPECT_EQ(p.DocType, 2);
    // The read-back first waits for printing, then reads the storage's serial and fiscalization
    // result, then table 18 fields 1, 8, 7 and 9 to 12, each after a param 72.
    EXPECT_THAT(Log(), ElementsAre("WaitForPrinting", "FNGetSerial", "FNGetFiscalizationResult", "param 72",
                                   "read 18.1.1", "param 72", "read 18.1.8", "param 72", "read 18.1.7", "param 72",
                                   "read 18.1.9", "param 72", "read 18.1.10", "param 72", "read 18.1.11", "param 72",
                                   "read 18.1.12"));
    // The journal's last call shows the driver disconnected at the end of the read.
    EXPECT_EQ(journal->calls().back(), "Disconnect");

    // Reset clears the answers set above, and clearing the journal makes the last call checked the
    // second run's own.
    reg().Reset();
    reg().Codes("FNGetFiscalizationResult", {2});
    journal->clear();
    EXPECT_THROW(ReadRegistrationResult(drv, p), EDriverError);
    EXPECT_EQ(journal->calls().back(), "Disconnect") << "also after an error";
}

} // namespace
} // namespace pellingo
