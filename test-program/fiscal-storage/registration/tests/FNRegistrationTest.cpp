// The registration and re-registration sequences against a scripted register, without a window:
// the properties set and the methods called, in order, over the model type, the format version,
// the automatic mode, the Timeout and a failing report; the INN length check; the result queries.
#include "FNRegistration.h"
#include "PageFixture.h"

namespace quorbin::testing {
namespace {

using Lines = std::vector<std::string>;

// Takes the left list by value and appends the right one, so expected logs can be built up step by
// step.
Lines operator+(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One run of a sequence: which report, the model type, the format version read from the device,
// automatic mode, the Timeout before the run, and whether the report fails.
struct Case {
    const char* name;
    bool reregistration;
    bool type2;
    int version;
    bool automatic;
    int timeout;
    bool reportFails;
};

class FNRegistrationTest : public PageTest {
protected:
    TRegistrationInput Input(bool automatic)
    {
        TRegistrationInput in;
        in.INN = QStringLiteral("500100732259");
        in.KKTRegistrationNumber = QStringLiteral("0000000001043105");
        in.TaxType = QStringLiteral("1");
        // Work mode 4 is bit 2, the automatic mode.
        in.WorkMode = automatic ? QStringLiteral("4") : QStringLiteral("0");
        in.Automatic = automatic;
        in.AutomatNumber = QStringLiteral("A7");
        // Expected back as the value 5 written to table 18, field 21.
        in.WorkModeEx = 5;
        in.ReasonCodeEx = QStringLiteral("4294967297"); // 2^32 + 1: the low 32 bits are 1
        // Index 1 goes out as RegistrationReasonCode=2.
        in.ReasonCodeIndex = 1;
        return in;
    }
    // The two journal lines of one model-parameter read.
    static Lines ModelParam(int number)
    {
        return {"set ModelParamNumber=" + std::to_string(number), "call ReadModelParamValue=0"};
    }
    // The five journal lines of one integer table write to row 1.
    static Lines Write(int table, int field, int value)
    {
        return {"set TableNumber=" + std::to_string(table), "set RowNumber=1", "set FieldNumber=" + std::to_string(field),
                "set ValueOfFieldInteger=" + std::to_string(value), "call WriteTable=0"};
    }
};

TEST_F(FNRegistrationTest, CallLogs)
{
    const Case cases[] = {
        {"registration, version 3, timeout raised", false, false, 3, false, 3000, false},
        {"registration, version 4 writes field 22", false, false, 4, false, 30000, false},
        {"registration, version 2 writes no field 22", false, false, 2, false, 10000, false},
        {"registration, automat, report fails", false, false, 4, true, 3000, true},
        {"registration, model type 2", false, true, 4, true, 30000, false},
        {"re-registration, version 3", true, false, 3, false, 3000, false},
        {"re-registration, version 4 writes no field 22", true, false, 4, true, 30000, false},
        {"re-registration, model type 2, report fails", true, true, 3, false, 3000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The register and its queued answers are reset for each case. The Timeout is set before
        // the journal is cleared, so it stays out of the expected log.
        reg->Reset();
        TDriver& drv = Driver();
        drv.setTimeout(c.timeout);
        journal->clear();
        // In automatic mode the first parameter read, parameter 75, gives table 20, where the
        // automat number "A7" goes.
        if (c.automatic) reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", 20}});
        reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", 18}});
        // The parameter 32 answer decides the model type: 16 skips every table step, 6 does not.
        reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", c.type2 ? 16 : 6}});
        reg->Answer("ReadTable", 0, {{"ValueOfFieldInteger", c.version}});
        const char* method = c.reregistration ? "FNBuildReregistrationReport" : "FNBuildRegistrationReport";
        // 0x33 is the 51 in the expected log. A FiscalSign of -1 is expected to show as
        // 4294967295.
        reg->Answer(method, c.reportFails ? 0x33 : 0, {{"DocumentNumber", 7}, {"FiscalSign", -1}});

        Lines want;
        if (c.reregistration) want = want + Lines{"set RegistrationReasonCode=2"};
        want = want + Lines{"set INN=500100732259", "set KKTRegistrationNumber=0000000001043105", "set TaxType=1",
                            std::string("set WorkMode=") + (c.automatic ? "4" : "0")};
        if (c.automatic)
            want = want + ModelParam(75)
                 + Lines{"set TableNumber=20", "set RowNumber=1", "set FieldNumber=1", "set ValueOfFieldString=A7",
                         "call WriteTable=0"};
        want = want + ModelParam(72) + ModelParam(32);
        if (!c.type2) {
            // The registration writes table T (18 here, from model parameter 72); the
            // re-registration names table 18 itself.
            want = want + Write(18, 21, 5)
                 + Lines{"set RowNumber=1", "set TableNumber=17", "set FieldNumber=17", "call ReadTable=0"};
            // Field 22 gets 1, the low 32 bits of 2^32 + 1. Registration writes it from version 3
            // up; re-registration only at version 3 exactly.
            if (c.reregistration ? c.version == 3 : c.version >= 3) want = want + Write(18, 22, 1);
        }
        // A Timeout under 10000 is raised to 10000 for the report only; a larger one is left as it
        // is.
        if (c.timeout < 10000) want = want + Lines{"set Timeout=10000"};
        want = want + Lines{std::string("call ") + method + "=" + (c.reportFails ? "51" : "0"),
                            "set Timeout=" + std::to_string(c.timeout)};

        QStringList shown;
        bool aborted = false;
        try {
            shown = c.reregistration ? BuildReregistrationReport(drv, Input(c.automatic))
                                     : BuildRegistrationReport(drv, Input(c.automatic));
        } catch (const common::EAbort&) {
            aborted = true;
        }
        EXPECT_EQ(Taken(), want);
        EXPECT_EQ(aborted, c.reportFails);
        // The original Timeout is back afterwards, also when the report failed and EAbort was
        // thrown.
        EXPECT_EQ(drv.Timeout(), c.timeout);
        if (!c.reportFails)
            EXPECT_EQ(shown.join(u'\n').toStdString(),
                      " Номер ФД                : 7\n Фискальный признак      : 4294967295");
    }
}

// A failing table write ends the sequence before the report; the Timeout was never touched.
TEST_F(FNRegistrationTest, AFailingTableWriteStopsBeforeTheReport)
{
    reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", 18}});
    reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", 6}});
    // 0x5D makes the first WriteTable fail.
    reg->Codes("WriteTable", {0x5D});
    Driver().setTimeout(3000);
    EXPECT_THROW(BuildRegistrationReport(Driver(), Input(false)), common::EAbort);
    // Nothing after the failed write is called, neither the ReadTable nor the report.
    EXPECT_EQ(reg->CallNames(), (Lines{"ReadModelParamValue", "ReadModelParamValue", "WriteTable"}));
    // The Timeout is still 3000 because the sequence never reached the step that raises it.
    EXPECT_EQ(Driver().Timeout(), 3000);
}

TEST_F(FNRegistrationTest, INNLength)
{
    struct Row {
        int type;
        const char* inn;
        const char* error; // null: accepted
    };
    // INN type 0 needs 12 characters and type 1 needs 10. An empty INN is refused too.
    const Row rows[] = {
        {0, "500100732259", nullptr},
        {0, "5001007322", "Длина ИНН должна быть 12 символов"},
        {1, "7700000000", nullptr},
        {1, "770000000000", "Длина ИНН должна быть 10 символов"},
        {1, "", "Длина ИНН должна быть 10 символов"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.inn);
        if (!r.error) {
            EXPECT_NO_THROW(CheckINNLength(r.type, QString::fromUtf8(r.inn)));
            continue;
        }
        try {
            CheckINNLength(r.type, QString::fromUtf8(r.inn));
            ADD_FAILURE() << "accepted";
        } catch (const common::EError& e) {
            // The message is read from EError::what().
            EXPECT_STREQ(e.what(), r.error);
        }
    }
}

TEST_F(FNRegistrationTest, ReasonCodesExKeepTheLow32Bits)
{
    EXPECT_EQ(ReasonCodeExOf(QStringLiteral("0")), 0u);
    EXPECT_EQ(ReasonCodeExOf(QStringLiteral("2147483648")), 0x80000000u);
    // A leading space is accepted. 2^32 + 1 keeps only its low bits, giving 1.
    EXPECT_EQ(ReasonCodeExOf(QStringLiteral(" 4294967297")), 1u);
    // -1 wraps to all 32 bits set.
    EXPECT_EQ(ReasonCodeExOf(QStringLiteral("-1")), 0xFFFFFFFFu);
    EXPECT_THROW(ReasonCodeExOf(QStringLiteral("1x")), vontel::ConversionError);
    // Trailing junk and an empty string both throw vontel::ConversionError.
    EXPECT_THROW(ReasonCodeExOf(QString()), vontel::ConversionError);
}

// The plain query fills an empty OFD INN and extended work mode from the fiscal-storage table,
// except on models of type 2; the query by number shows what the device answered.
TEST_F(FNRegistrationTest, ResultQueries)
{
    reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", 18}}); // FSTableNumber
    // The answer carries no OFD INN, so it is empty and gets filled from the table.
    reg->Answer("FNGetFiscalizationResult", 0, {{"INN", vontel::FromUtf8("7700000000  ")}});
    reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", 6}});  // not type 2
    // ReadTableStr reads parameter 72 again for the table number, after it has set RowNumber.
    reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", 18}}); // ReadTableStr renumbers 18
    reg->Answer("ReadTable", 0, {{"ValueOfFieldString", vontel::FromUtf8("7704211201")}});
    reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", 6}});
    // 0x33 fails the read of field 21, and WorkModeEx is left at 0.
    reg->Answer("ReadTable", 0x33);
    Driver();
    journal->clear();
    TFNRegistrationResult r = QueryFiscalizationResult(Driver());
    EXPECT_EQ(r.INNOFD.toStdString(), "7704211201");
    EXPECT_EQ(r.WorkModeEx, 0); // the failed read gives 0
    // The string read asks for parameter 72 but the integer read does not; both check parameter 32
    // first and read from table 18.
    EXPECT_EQ(Taken(), (Lines{"set ModelParamNumber=72", "call ReadModelParamValue=0", "call FNGetFiscalizationResult=0",
                              "set ModelParamNumber=32", "call ReadModelParamValue=0", "set RowNumber=1",
                              "set ModelParamNumber=72", "call ReadModelParamValue=0", "set TableNumber=18",
                              "set FieldNumber=12", "call ReadTable=0", "set ModelParamNumber=32",
                              "call ReadModelParamValue=0", "set RowNumber=1", "set TableNumber=18",
                              "set FieldNumber=21", "call ReadTable=51"}));

    reg->Reset();
    reg->Answer("FNGetFiscalizationResultByNumber", 0, {{"INN", vontel::FromUtf8(" 7700000000 ")}, {"WorkModeEx", 0}});
    r = QueryFiscalizationResultByNumber(Driver(), 2);
    EXPECT_EQ(Taken(), (Lines{"set RegistrationNumber=2", "call FNGetFiscalizationResultByNumber=0"}));
    // The query by number reads no table, so an OFD INN that did not come back stays empty.
    EXPECT_TRUE(r.INNOFD.isEmpty());
}

} // namespace
} // namespace quorbin::testing
