/*
 * Tests TDriver's helpers in two setups. ScriptedTDriver links the driver to a ScriptedRegister
 * through a DirectLink and records each property set and method call in a MemoryJournal as "set
 * Name=value" or "call Method=code". A test scripts the codes and outputs first, then checks the
 * order of steps and the inputs the register saw. EmulatedTDriver runs the same helpers against
 * the virtual register inside IsolatedState.
 */
#include "ScriptedRegister.h"
#include "TDriver.h"
#include "VontelTesting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLocale>

using namespace quorbin;
using vontel::Integer;
using vontel::Text;
using vontel::Value;
using ::testing::ElementsAre;

namespace {

// A TDriver over a ScriptedRegister, with a journal of what the helpers set and called.
class ScriptedTDriver : public ::testing::Test {
protected:
    ScriptedTDriver()
    {
        // The link and journal are attached in the constructor body, after reg and journal are
        // built, so every test starts with a fresh register and an empty journal.
        drv.setLink(std::make_shared<vontel::DirectLink>(reg));
        drv.setJournal(journal);
    }
    std::shared_ptr<vontel::ScriptedRegister> reg = std::make_shared<vontel::ScriptedRegister>();
    std::shared_ptr<vontel::MemoryJournal> journal = std::make_shared<vontel::MemoryJournal>();
    TDriver drv;
};

// Table 18 is renumbered through model parameter 72: its answer, 14, is the TableNumber actually
// sent. RowNumber is set before the parameter is read, and TableNumber only after it.
TEST_F(ScriptedTDriver, ReadTableIntRenumbersTable18ByParameter72)
{
    reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", Integer{14}}});
    reg->Answer("ReadTable", 0, {{"ValueOfFieldInteger", Integer{3}}});
    EXPECT_EQ(drv.ReadTableInt(18, 1, 5), 3);
    EXPECT_THAT(journal->lines(),
                ElementsAre("set RowNumber=1", "set ModelParamNumber=72", "call ReadModelParamValue=0",
                            "set TableNumber=14", "set FieldNumber=5", "call ReadTable=0"));
    EXPECT_EQ(*reg->CallsOf("ReadTable").at(0).Input("TableNumber"), Value(Integer{14}));
}

// Table 19 goes through parameter 73. Table 17 passes unchanged with no register call, so the call
// count stays at one.
TEST_F(ScriptedTDriver, Table19UsesParameter73AndOtherTablesStay)
{
    reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", Integer{15}}});
    EXPECT_EQ(drv.CorrectTableNumber(19), 15);
    EXPECT_EQ(*reg->Calls().at(0).Input("ModelParamNumber"), Value(Integer{73}));
    EXPECT_EQ(drv.CorrectTableNumber(17), 17);
    EXPECT_EQ(reg->Calls().size(), 1u);
}

// Writing skips renumbering, so table 18 goes out as 18. The register also receives the value as
// the text "7" in ValueOfFieldString, with no set of it in the journal.
TEST_F(ScriptedTDriver, WriteTableIntWritesTheLiteralTable)
{
    drv.WriteTableInt(18, 1, 5, 7);
    EXPECT_THAT(journal->lines(), ElementsAre("set TableNumber=18", "set RowNumber=1", "set FieldNumber=5",
                                              "set ValueOfFieldInteger=7", "call WriteTable=0"));
    EXPECT_EQ(*reg->Calls().at(0).Input("ValueOfFieldString"), Value(Text(u"7")));
}

// Any nonzero result code makes a checked helper raise EAbort. Check itself passes 0 and throws on
// the negative code -1.
TEST_F(ScriptedTDriver, CheckedHelpersAbortOnAnError)
{
    reg->Codes("ReadTable", {93});
    EXPECT_THROW(drv.ReadTableInt(5, 1, 1), EAbort);
    EXPECT_THROW(drv.ReadTableStr(5, 1, 1), EAbort);
    reg->Codes("WriteTable", {51});
    EXPECT_THROW(drv.WriteTableInt(5, 1, 1, 0), EAbort);
    reg->Codes("ReadModelParamValue", {55});
    EXPECT_THROW(drv.CapFN(), EAbort);
    EXPECT_NO_THROW(TDriver::Check(0));
    EXPECT_THROW(TDriver::Check(-1), EAbort);
}

// A failing read returns the default 42 and keeps 93 in ResultCode. The next read succeeds with
// code 0 and returns the field value, which is 0 here since no answer is scripted.
TEST_F(ScriptedTDriver, ReadTableDefGivesTheDefaultWithoutAborting)
{
    reg->Codes("ReadTable", {93, 0});
    EXPECT_EQ(drv.ReadTableDef(18, 1, 5, 42), 42);
    EXPECT_EQ(drv.ResultCode(), 93);
    EXPECT_EQ(drv.ReadTableDef(18, 1, 5, 42), 0);
    EXPECT_TRUE(reg->CallsOf("ReadModelParamValue").empty()) << "ReadTableDef does not renumber";
    EXPECT_EQ(*reg->Calls().at(0).Input("TableNumber"), Value(Integer{18}));
}

// Cyrillic letters and "№" survive the round trip through the code page, while the check mark,
// which the page lacks, comes back as "?".
TEST_F(ScriptedTDriver, ReadTableStrPassesThroughTheEightBitCodePage)
{
    reg->Answer("ReadTable", 0, {{"ValueOfFieldString", Text(u"Касса №1 ✓")}});
    EXPECT_EQ(drv.ReadTableStr(4, 1, 1), u"Касса №1 ?");
}

// One model-parameter value with the results ReadBoolParam and ReadIntParam must give for it.
struct ParamCase {
    const char* name;
    Value value;
    bool asBool;
    std::optional<Integer> asInt; // nothing: ReadIntParam raises the conversion error
};

TEST_F(ScriptedTDriver, ModelParameterValueKinds)
{
    const ParamCase cases[] = {
        {"boolean true", true, true, std::nullopt},
        {"boolean false", false, false, std::nullopt},
        {"integer", Integer{20}, false, 20},
        {"integer -1 equals True", Integer{-1}, true, -1},
        {"integer 1 is not True", Integer{1}, false, 1},
        {"text number", Text(u"12"), false, 12},
        {"text True", Text(u"True"), true, std::nullopt},
        {"text nonsense", Text(u"abc"), false, std::nullopt},
    };
    // Reset clears the previous case's answers and calls. Only the integer -1 counts as True, like
    // a Boolean; the integer 1 gives false.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reg->Reset();
        reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", c.value}});
        EXPECT_EQ(drv.ReadBoolParam(5), c.asBool);
        if (c.asInt)
            EXPECT_EQ(drv.ReadIntParam(5), *c.asInt);
        else
            EXPECT_THROW(drv.ReadIntParam(5), vontel::ConversionError);
    }
    // The renumbering converts directly: a Boolean parameter gives -1.
    reg->Reset();
    reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", true}});
    // CorrectTableNumber converts without ReadIntParam's error, so Boolean true becomes table -1.
    EXPECT_EQ(drv.CorrectTableNumber(18), -1);
}

// The parameter numbers map to the queries in call order: GetModelID 32, FSTableNumber 72, CapFN
// 71, CapEJournal and GetCapEJournal both 34, MaxLineWidth 55.
TEST_F(ScriptedTDriver, NamedQueriesReadTheirParameters)
{
    reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", Integer{1}}});
    drv.GetModelID();
    drv.FSTableNumber();
    drv.CapFN();
    drv.CapEJournal();
    drv.GetCapEJournal();
    drv.MaxLineWidth();
    std::vector<Integer> numbers;
    for (const auto& c : reg->Calls())
        numbers.push_back(std::get<Integer>(*c.Input("ModelParamNumber")));
    EXPECT_THAT(numbers, ElementsAre(32, 72, 71, 34, 34, 55));
}

// IsModelType2 reads the model id, and membership in a fixed set decides. Neighbouring ids such as
// 42/43 and 46/47 check the edges of that set.
TEST_F(ScriptedTDriver, ModelType2ByModelId)
{
    const std::pair<Integer, bool> cases[] = {{16, true}, {19, true}, {22, false}, {31, false}, {32, true},
                                              {42, true}, {43, false}, {45, true}, {46, true}, {47, false}, {0, false}};
    for (auto [id, type2] : cases) {
        SCOPED_TRACE(id);
        reg->Reset();
        reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", id}});
        EXPECT_EQ(drv.IsModelType2(), type2);
    }
}

// Amounts are in ten-thousandths. With the point, two decimals are rounded half away from zero: 50
// gives "0.01", 49 "0.00", -5000 "-0.50". Without it, the value is truncated toward zero: -149900
// gives "-14", and -5000 gives "0", not "-0".
TEST_F(ScriptedTDriver, AmountToStrFollowsPointPosition)
{
    struct Case {
        vontel::Currency amount;
        const char* withPoint;
        const char* withoutPoint;
    } cases[] = {
        {149900, "14.99", "14"},     {0, "0.00", "0"},          {-149900, "-14.99", "-14"},
        {50, "0.01", "0"},           {49, "0.00", "0"},         {-5000, "-0.50", "0"},
        {100000000, "10000.00", "10000"}, {12345, "1.23", "1"},
    };
    // The table with the C locale's point; the user's separator below.
    QLocale::setDefault(QLocale::c());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        drv.setPointPosition(true);
        EXPECT_EQ(drv.AmountToStr(c.amount), c.withPoint);
        drv.setPointPosition(false);
        EXPECT_EQ(drv.AmountToStr(c.amount), c.withoutPoint);
    }
    // The user's decimal separator, never a group separator.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    drv.setPointPosition(true);
    // 12345.6789 rounds to 12345,68 with the Russian comma and no thousands grouping.
    EXPECT_EQ(drv.AmountToStr(123456789), "12345,68");
    drv.setPointPosition(false);
    EXPECT_EQ(drv.AmountToStr(123456789), "12345");
    // Restores the C locale so later tests don't inherit the Russian separator.
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(reg->Calls().empty()) << "AmountToStr only reads the property";
}

// Journal lines show that BeginSTLVTag sets only TagNumber, while AddTagByte sets TagNumber,
// TagType 0 and TagValueInt before calling FNAddTag.
TEST_F(ScriptedTDriver, TagHelpersSetNumberTypeValueThenCall)
{
    vontel::Date when = vontel::DateFromParts(2024, 3, 1, 12);
    drv.BeginSTLVTag(1223);
    drv.AddTagByte(1222, 4);
    drv.AddTagStr(1225, u"ООО Агент");
    drv.AddTagUnixTime(1098, when);
    drv.SendSTLVTag(1223);
    drv.SendTagStrOperation(1191, u"доп");
    drv.SendTagUnixTimeOperation(1098, when);
    drv.SendTagStr(1008, u"a@b.c");
    drv.SendTagUnixTime(1098, when);
    drv.SendSTLVTagOperation(1223);
    auto lines = journal->lines();
    EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 6),
                ElementsAre("set TagNumber=1223", "call FNBeginSTLVTag=0", "set TagNumber=1222", "set TagType=0",
                            "set TagValueInt=4", "call FNAddTag=0"));
    EXPECT_THAT(reg->CallNames(),
                ElementsAre("FNBeginSTLVTag", "FNAddTag", "FNAddTag", "FNAddTag", "FNSendSTLVTag", "FNSendTagOperation",
                            "FNSendTagOperation", "FNSendTag", "FNSendTag", "FNSendSTLVTagOperation"));
    auto calls = reg->Calls();
    // In call order, AddTagStr uses TagType 7 and AddTagUnixTime uses TagType 6, passing the date
    // in TagValueDateTime.
    EXPECT_EQ(*calls[2].Input("TagType"), Value(Integer{7}));
    EXPECT_EQ(*calls[3].Input("TagType"), Value(Integer{6}));
    EXPECT_EQ(*calls[3].Input("TagValueDateTime"), Value(when));
    // A nonzero FNSendTag code makes the tag helper abort like the table helpers.
    reg->Codes("FNSendTag", {1});
    EXPECT_THROW(drv.SendTagStr(1008, u"x"), EAbort);
}

// The same helpers against the virtual register.
class EmulatedTDriver : public vontel::testing::IsolatedState {
protected:
    TDriver drv;
};

// With no link set, the virtual register answers: model 16 (type 2), FS table 18, and 30 in table
// 2 row 30. Table 250 gives the default with code 93, a written field reads back, and closing a
// structured tag under another number aborts.
TEST_F(EmulatedTDriver, VirtualRegisterAnswersTheHelpers)
{
    EXPECT_TRUE(drv.CapFN());
    EXPECT_EQ(drv.GetModelID(), 16);
    EXPECT_TRUE(drv.IsModelType2());
    EXPECT_EQ(drv.FSTableNumber(), 18);
    EXPECT_EQ(drv.ReadTableInt(2, 30, 1), 30) << "the system administrator's password";
    EXPECT_EQ(drv.ReadTableDef(250, 1, 1, -7), -7);
    EXPECT_EQ(drv.ResultCode(), 93);
    drv.WriteTableInt(18, 1, 21, 5);
    EXPECT_EQ(drv.ReadTableInt(18, 1, 21), 5);
    drv.BeginSTLVTag(1223);
    drv.AddTagStr(1225, u"Агент");
    EXPECT_THROW(drv.SendSTLVTag(1224), EAbort) << "a structured tag ends with its own number";
    drv.SendSTLVTag(1223);
}

} // namespace
