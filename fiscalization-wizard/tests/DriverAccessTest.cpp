/*
 * Checks the driver helpers on a scripted device: how result codes become EDriverError texts, how
 * the model number sorts into families, how table numbers are remapped by model parameters, how
 * writes follow the field type, which reads forgive an error, how the FFD version and tags are
 * written, and how the busy retry pauses and gives up. The busy retry runs on a fake clock, so its
 * pauses cost no time and can be counted.
 */
#include "BusyRetry.h"
#include "DriverAccess.h"
#include "Errors.h"
#include "FakeClock.h"
#include "ScriptedDevice.h"

#include <gmock/gmock.h>

namespace pellingo {
namespace {

using ::testing::ElementsAre;
using testing::FakeClock;
using vontel::Integer;

// The busy retry on a clock that moves only when the retry pauses.
class ScopedBusyClock {
public:
    // Points the retry at the fake clock and clears its wait, and restores the saved settings on
    // destruction so later tests get the usual ones back.
    explicit ScopedBusyClock(FakeClock& clock) : m_saved(BusyRetryConfig())
    {
        BusyRetryConfig().clock = &clock;
        BusyRetryConfig().wait = nullptr;
    }
    ~ScopedBusyClock() { BusyRetryConfig() = m_saved; }

private:
    BusyRetrySettings m_saved;
};

class DriverAccess : public testing::ScriptedDevice {
protected:
    // Declared before busyClock, so it is made first and destroyed last, and the retry settings
    // never point at a clock that is gone.
    FakeClock clock;
    ScopedBusyClock busyClock{clock};
};

TEST_F(DriverAccess, CheckResultNamesCodeAndDescription)
{
    EXPECT_NO_THROW(CheckResult(drv, 0));
    reg().Answer("ReadTable", 93, {{"ResultCodeDescription", vontel::FromUtf8("Таблица не определена")}});
    // The failing read leaves its description on the driver, and CheckResult puts it after the
    // code.
    drv.ReadTable();
    try {
        CheckResult(drv, 93);
        FAIL();
    } catch (const EDriverError& e) {
        EXPECT_EQ(e.code(), 93);
        EXPECT_STREQ(e.what(), "Ошибка 93, Таблица не определена");
    }
}

TEST_F(DriverAccess, ModelFamilies)
{
    struct Case {
        int model;
        bool a, b, m19;
    };
    // Model 19 is in family A and is model 19 but not in family B; 16 and 46 are in both families;
    // 17 and 0 are in neither.
    const Case cases[] = {{16, true, true, false}, {19, true, false, true}, {46, true, true, false},
                          {17, false, false, false}, {0, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        UseModel(c.model);
        EXPECT_EQ(IsModelFamilyA(drv), c.a);
        EXPECT_EQ(IsModelFamilyB(drv), c.b);
        EXPECT_EQ(IsModel19(drv), c.m19);
    }
    reg().Reset();
    // With the metrics read failing, the family test raises instead of answering no.
    reg().Codes("GetDeviceMetrics", {-1});
    EXPECT_THROW(IsModelFamilyA(drv), EDriverError) << "the metrics must be read";
}

TEST_F(DriverAccess, TablesAreRenumberedByModelParameters)
{
    // Model parameters 72 and 75 hold the numbers that tables 18 and 24 are written to, here 14
    // and 20; each remapped write reads its parameter first.
    device->params[72] = Integer{14};
    device->params[75] = Integer{20};
    WriteTableStr(drv, 18, 1, 7, "x");
    WriteTableStr(drv, 24, 1, 1, "A-1");
    WriteTableStr(drv, 5, 2, 1, "y");
    EXPECT_THAT(Log(), ElementsAre("param 72", "write 14.1.7=x", "param 75", "write 20.1.1=A-1", "write 5.2.1=y"))
        << "table 5 is taken as it is, without a parameter read";
    EXPECT_EQ(MapTableNumber(drv, 19), 19);
}

TEST_F(DriverAccess, WriteTableValueFollowsTheFieldType)
{
    // Two field-type answers, one for each write.
    reg().Answer("GetFieldStruct", 0, {{"FieldType", true}});
    reg().Answer("GetFieldStruct", 0, {{"FieldType", false}});
    WriteTableValue(drv, 19, 1, 2, 21101);
    WriteTableValue(drv, 19, 1, 2, -1);
    EXPECT_THAT(Log(), ElementsAre("param 73", "struct 19..2", "write 19.1.2=21101", "param 73", "struct 19..2",
                                   "write 19.1.2=-1"));
    // After the write whose field-type answer was false, the driver's integer value holds -1.
    EXPECT_EQ(drv.ValueOfFieldInteger(), -1);
}

TEST_F(DriverAccess, ReadsWithAndWithoutDefault)
{
    reg().Answer("ReadTable", 0, {{"ValueOfFieldString", vontel::FromUtf8("ООО")}, {"ValueOfFieldInteger", Integer{7}}});
    // After the first answer, the next four reads fail: three with 93, then one with 51.
    reg().Codes("ReadTable", {93, 93, 93, 51});
    EXPECT_EQ(ReadTableText(drv, 18, 1, 7), QString::fromUtf8("ООО"));
    EXPECT_EQ(ReadTableStrDef(drv, 18, 1, 14), QString()) << "93 is an absent table";
    EXPECT_EQ(ReadTableIntDef(drv, 18, 1, 16), 0);
    EXPECT_THROW(ReadTableValue(drv, 17, 1, 17), EDriverError) << "only the reads with a default forgive 93";
    EXPECT_THROW(ReadTableIntDef(drv, 17, 1, 17), EDriverError) << "other codes raise";
}

TEST_F(DriverAccess, FFDVersionByFamily)
{
    struct Case {
        const char* name;
        int model;
        int ffd;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {"family A writes 1 as 0", 16, 1, {"GetDeviceMetrics", "struct 10..4", "write 10.1.4=0"}},
        {"family A writes 4", 19, 4, {"GetDeviceMetrics", "struct 10..4", "write 10.1.4=4"}},
        {"other model, version 0: field 3 untouched", 17, 0, {"GetDeviceMetrics", "struct 17..17", "write 17.1.17=0"}},
        {"other model, version 2", 17, 2,
         {"GetDeviceMetrics", "struct 17..17", "write 17.1.17=2", "struct 17..3", "write 17.1.3=2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseModel(c.model);
        WriteFFDVersion(drv, c.ffd);
        EXPECT_EQ(Log(), c.log);
    }
    UseModel(17);
    // Reading on model 17 takes table 17 field 17.
    reg().Answer("ReadTable", 0, {{"ValueOfFieldInteger", Integer{3}}});
    EXPECT_EQ(ReadFFDVersion(drv), 3);
    EXPECT_THAT(Log(), ElementsAre("GetDeviceMetrics", "read 17.1.17"));
}

TEST_F(DriverAccess, TagsAndWorkModeExTags)
{
    SendTagText(drv, 1203, "500100732259");
    // 0b1111'0110 has the low four bits 0110, so bits 1 and 2 give one tag each with value 1, and
    // the set upper bits add none.
    SendWorkModeExTags(drv, 0b1111'0110);
    EXPECT_THAT(Log(), ElementsAre("tag 1203=500100732259", "tag 1193=1", "tag 1126=1"))
        << "bits 1 and 2 of the low four only";
}

TEST_F(DriverAccess, BusyRetryPausesBetweenTries)
{
    // Codes 80 and 75 are both retried: four sends, with a pause after each of the three busy
    // answers.
    reg().Codes("FNSendTag", {80, 75, 80, 0});
    SendTagByte(drv, 1057, 4);
    EXPECT_THAT(Log(), ElementsAre("tag 1057=4", "tag 1057=4", "tag 1057=4", "tag 1057=4"));
    EXPECT_EQ(clock.Sleeps(), 3);
}

TEST_F(DriverAccess, BusyRetryGivesUpAtItsLimit)
{
    // Every send answers 80, so the retry runs until its time limit.
    reg().Answer("FNSendTag", 80, {{"ResultCodeDescription", vontel::FromUtf8("Идет печать предыдущей команды")}});
    try {
        SendTagByte(drv, 1057, 4);
        FAIL() << "no error";
    } catch (const EDriverError& e) {
        EXPECT_EQ(e.code(), 80);
        EXPECT_THAT(e.what(), ::testing::StartsWith("Ошибка 80, Идет печать предыдущей команды\r\n"));
    }
    const BusyRetrySettings& s = BusyRetryConfig();
    // There is one send per pause plus the first, so limitMs / pauseMs pauses and one call more.
    EXPECT_EQ(reg().Calls().size(), static_cast<std::size_t>(s.limitMs / s.pauseMs + 1));
    EXPECT_EQ(clock.Sleeps(), s.limitMs / s.pauseMs);
}

TEST_F(DriverAccess, OtherErrorsEndTheRetryAtOnce)
{
    // A 51 after one 80 ends the retry: two sends, then the error.
    reg().Codes("FNSendTag", {80, 51});
    EXPECT_THROW(SendTagByte(drv, 1057, 4), EDriverError);
    EXPECT_EQ(reg().Calls().size(), 2u);
}

} // namespace
} // namespace pellingo
