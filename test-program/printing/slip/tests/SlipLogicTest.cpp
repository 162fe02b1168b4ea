// The slip layouts, the table transfers, the test slip and the report-buffer walk over a scripted
// register, without a window.
#include "LangUtils.h"
#include "Members.h"
#include "PrinterTypes.h"
#include "QtText.h"
#include "ReportBufferWalk.h"
#include "SlipDocument.h"
#include "SlipDriverFixture.h"
#include "SlipLayouts.h"
#include "SlipTables.h"
#include "SlipValues.h"

#include <QScopeGuard>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorbin::testing {
namespace {

using ::testing::ElementsAre;
using vontel::FromUtf8;

// The four layouts in page order, for the checks that must hold for every one of them.
const TSlipLayout* const kLayouts[] = {&SlipOpenLayout(), &SlipRegistrationLayout(), &SlipDiscountChargeLayout(),
                                       &SlipCloseLayout()};

// Each case pairs a layout with its device table, its main and extended row counts, and the
// defaults at both ends of its extended rows. The closing layout, for one, is table 14 with 10
// main rows and 110 extended rows; its defaults start at 17 and end at 20.
TEST(SlipLayouts, CountsTablesAndDefaults)
{
    struct Case {
        const TSlipLayout* layout;
        int table;
        std::size_t mainRows, exRows;
        int firstDefault, lastDefault;
    };
    const Case cases[] = {
        {&SlipOpenLayout(), 12, 8, 13, 1, 1},
        {&SlipRegistrationLayout(), 13, 8, 21, 1, 1},
        {&SlipDiscountChargeLayout(), 15, 6, 12, 2, 1},
        {&SlipCloseLayout(), 14, 10, 110, 17, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(c.layout->table, c.table);
        EXPECT_EQ(c.layout->mainRows.size(), c.mainRows);
        ASSERT_EQ(c.layout->exParams.size(), c.exRows);
        EXPECT_EQ(c.layout->exParams.front().defaultValue, c.firstDefault);
        EXPECT_EQ(c.layout->exParams.back().defaultValue, c.lastDefault);
        // Every extended row has its own caption; one past the end has none.
        EXPECT_EQ(c.layout->exParamName(static_cast<int>(c.exRows)), common::GetResQ("Описание недоступно"));
        EXPECT_NE(c.layout->exParamName(static_cast<int>(c.exRows) - 1), common::GetResQ("Описание недоступно"));
    }
    // The closing layout's runs: line numbers 2, 1, then the index; fonts 2 only at 19 and 20.
    const auto& close = SlipCloseLayout().exParams;
    // The first extended default, close[0], is the 17 from the case above; indices 1 and 2 then
    // hold 2 and 1.
    EXPECT_EQ(close[1].defaultValue, 2);
    EXPECT_EQ(close[2].defaultValue, 1);
    for (int k = 3; k <= 17; ++k) EXPECT_EQ(close[k].defaultValue, k) << k;
    for (int k = 18; k <= 50; ++k) EXPECT_EQ(close[k].defaultValue, k == 19 || k == 20 ? 2 : 1) << k;
    // Rows 51 to 76 all default to 40; the properties named at 77 and at 109, the last row, are
    // offsets.
    for (int k = 51; k <= 76; ++k) EXPECT_EQ(close[k].defaultValue, 40) << k;
    EXPECT_STREQ(close[77].property, "TextOffset");
    EXPECT_STREQ(close[109].property, "DiscountOnCheckSumOffset");
}

// Each main row is set by UpdateObject exactly once, and OperationBlockFirstString with them.
TEST(SlipLayouts, UpdateOrderCoversTheMainRows)
{
    // For each layout, updateOrder has one entry per main row plus OperationBlockFirstString, with
    // none doubled; the discount layout's 6 main rows thus give 7 entries.
    for (const TSlipLayout* layout : kLayouts) {
        SCOPED_TRACE(layout->table);
        QStringList order;
        for (const char* p : layout->updateOrder) order << QString::fromLatin1(p);
        EXPECT_EQ(order.size(), static_cast<qsizetype>(layout->mainRows.size()) + 1);
        EXPECT_TRUE(order.contains(QStringLiteral("OperationBlockFirstString")));
        for (const TSlipMainRow& row : layout->mainRows) EXPECT_EQ(order.count(QString::fromLatin1(row.property)), 1) << row.property;
    }
}

// The layout integers are rows of the member table like any other property: known by name, integers.
TEST(SlipLayouts, TheLayoutPropertiesAreIntegerMembers)
{
    // Each of the 142 names must resolve through FindProperty and be of integer kind, so the
    // layouts are set and read like any other member.
    const QStringList names = SlipLayoutPropertyNames();
    EXPECT_EQ(names.size(), 142);
    for (const QString& name : names) {
        const auto id = vontel::FindProperty(name.toStdString());
        ASSERT_TRUE(id.has_value()) << name.toStdString();
        EXPECT_EQ(vontel::Info(*id).kind, vontel::Kind::Integer) << name.toStdString();
    }
}

// Fixture for the layout and configuration transfers: it scripts GetTableStruct and the reads in
// the order the loader makes them.
class SlipTables : public SlipDriver {
protected:
    // GetTableStruct reporting fields (and rows), then the reads in order.
    void ScriptStruct(int fields, int rows = 1)
    {
        reg->Answer("GetTableStruct", 0, {{"FieldNumber", fields}, {"RowNumber", rows}});
    }
    void ScriptReads(std::initializer_list<int> values)
    {
        // A negative entry scripts a failed read whose code is its magnitude: -0x33 answers code
        // 0x33 and carries no value.
        for (int v : values) {
            if (v < 0)
                reg->Answer("ReadTable", -v);
            else
                reg->Answer("ReadTable", 0, {{"ValueOfFieldInteger", v}});
        }
    }
};

// LoadLayoutTable reads fields from 1 upward into the values in order, as many as the smaller of
// the table's field count and the list's size. So 2 fields change only the first two values, and 9
// fields stop at the list's 4.
TEST_F(SlipTables, LoadChangesExactlyTheFieldsTheTableHas)
{
    struct Case {
        const char* name;
        int fields;
        std::initializer_list<int> reads; // a negative value fails with its code
        int result;
        QStringList expected;
    };
    const QStringList before = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    const Case cases[] = {
        {"fewer fields", 2, {7, 8}, 0, {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("3"), QStringLiteral("4")}},
        {"no field", 0, {}, 0, before},
        {"more fields than rows", 9, {5, 6, 7, 8}, 0, {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}},
        // A failed read leaves its value, the reading goes on, and the first failure is the result.
        {"failed reads", 4, {-0x33, 6, -0x50, 8}, 0x33, {QStringLiteral("1"), QStringLiteral("6"), QStringLiteral("3"), QStringLiteral("8")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset drops the previous case's script and calls, so each case's ReadTable count stands
        // alone.
        reg->Reset();
        ScriptStruct(c.fields);
        ScriptReads(c.reads);
        QStringList values = before;
        EXPECT_EQ(LoadLayoutTable(*drv, 13, values), c.result);
        EXPECT_EQ(values, c.expected);
        EXPECT_EQ(reg->CallsOf("ReadTable").size(), static_cast<std::size_t>(std::min(c.fields, 4)));
    }
}

TEST_F(SlipTables, LoadWithoutTheTableChangesNothing)
{
    // GetTableStruct failing with 0x5D ends the load at once, with that code as the result and no
    // read made.
    reg->Codes("GetTableStruct", {0x5D});
    QStringList values = {QStringLiteral("1")};
    EXPECT_EQ(LoadLayoutTable(*drv, 14, values), 0x5D);
    EXPECT_EQ(values, QStringList{QStringLiteral("1")});
    EXPECT_EQ(reg->CallNames(), std::vector<std::string>{"GetTableStruct"});
}

TEST_F(SlipTables, SaveWritesRowOneFieldByFieldAndStopsAtTheFirstFailure)
{
    ScriptStruct(3);
    reg->Codes("WriteTable", {0, 0x33, 0});
    // Blanks around a value are no reason to stop midway.
    EXPECT_EQ(SaveLayoutTable(*drv, 15, {QStringLiteral(" 4"), QStringLiteral("5 "), QStringLiteral("6"), QStringLiteral("7")}), 0x33);
    // Result codes appear in decimal, so the scripted 0x33 shows as WriteTable=51. RowNumber is
    // set once, before the first field, and the third value is never written.
    EXPECT_THAT(Taken(), ElementsAre("set TableNumber=15", "call GetTableStruct=0", "set RowNumber=1", "set FieldNumber=1",
                                     "set ValueOfFieldInteger=4", "call WriteTable=0", "set FieldNumber=2",
                                     "set ValueOfFieldInteger=5", "call WriteTable=51"));
}

TEST_F(SlipTables, SaveWithABadValueWritesNothing)
{
    ScriptStruct(3);
    // Every value is converted before the first call, so "x" throws ConversionError while the
    // register has seen nothing, not even GetTableStruct.
    EXPECT_THROW(SaveLayoutTable(*drv, 15, {QStringLiteral("4"), QStringLiteral("x"), QStringLiteral("6")}),
                 vontel::ConversionError);
    EXPECT_TRUE(reg->CallNames().empty());
}

TEST_F(SlipTables, ConfigurationFromTablesTenAndEleven)
{
    // The first structure answer, one row of 32 fields, serves the width, length and orientation
    // reads; the second, one field over 250 rows, serves the intervals.
    reg->Answer("GetTableStruct", 0, {{"FieldNumber", 32}, {"RowNumber", 1}});
    reg->Answer("GetTableStruct", 0, {{"FieldNumber", 1}, {"RowNumber", 250}});
    // Width, length, an orientation no item carries, then the intervals (one read fails).
    ScriptReads({210, 300, 7, 30, -0x33, 40});
    TSlipConfiguration config;
    config.orientation = 2;
    for (int k = 0; k < 199; ++k) config.intervals << QStringLiteral("24");
    // The last argument lists the values the orientation items carry; the read 7 is not among
    // them, so orientation keeps its 2. The failed interval read leaves its 24, the reading goes
    // on, and the first failure, 0x33, is returned.
    EXPECT_EQ(LoadConfigurationTables(*drv, config, {0, 1, 2, 3}), 0x33);
    EXPECT_EQ(config.width, QStringLiteral("210"));
    EXPECT_EQ(config.length, QStringLiteral("300"));
    EXPECT_EQ(config.orientation, 2);
    EXPECT_EQ(config.intervals[0], QStringLiteral("30"));
    EXPECT_EQ(config.intervals[1], QStringLiteral("24"));
    EXPECT_EQ(config.intervals[198], QStringLiteral("40"));
    // Only as many rows as the editor has intervals.
    EXPECT_EQ(reg->CallsOf("ReadTable").size(), 3u + 199u);
}

// SlipStringIntervals trims each interval and turns it into one character through the code page,
// one character per interval. " 0 " becomes the zero byte, "2" the byte 2 and "255" the byte 255.
// Since k % 256 never wraps for k up to 199, every default value here already fits a byte.
TEST(SlipIntervals, OneCharacterPerIntervalThroughTheCodePage)
{
    QStringList intervals;
    for (int k = 1; k <= 199; ++k) intervals << QString::number(k % 256);
    intervals[0] = QStringLiteral(" 0 ");
    intervals[197] = QStringLiteral("255");
    intervals[198] = QStringLiteral("192");
    const vontel::Text text = SlipStringIntervals(intervals);
    ASSERT_EQ(text.size(), 199u);
    const std::string bytes = vontel::TextToBytes(text);
    EXPECT_EQ(bytes[0], '\0');
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 2);
    EXPECT_EQ(static_cast<unsigned char>(bytes[197]), 255);
    EXPECT_EQ(text[198], u'А'); // 0xC0 in Windows-1251
    intervals[5] = QStringLiteral("x");
    // One unconvertible entry anywhere fails the whole text with ConversionError.
    EXPECT_THROW(SlipStringIntervals(intervals), vontel::ConversionError);
}

// TrimmedInt accepts blanks around a signed integer, but not a decimal comma.
TEST(SlipValues, IntegersWithBlanksAround)
{
    EXPECT_EQ(TrimmedInt(QStringLiteral(" -7 ")), -7);
    EXPECT_THROW(TrimmedInt(QStringLiteral("1,5")), vontel::ConversionError);
}

// Fixture for PrintTestSlip: TableRead gives the four journal lines of one read from row 1 of a
// table, and Golden gives the whole expected journal.
class TestSlip : public SlipDriver {
protected:
    static std::vector<std::string> TableRead(int table, int field, int result)
    {
        return {"set RowNumber=1", "set TableNumber=" + std::to_string(table), "set FieldNumber=" + std::to_string(field),
                "call ReadTable=" + std::to_string(result)};
    }
    static std::vector<std::string> Golden(bool tablesRead)
    {
        // 51 is the code every ReadTable gets when the tables are not read.
        const int failed = tablesRead ? 0 : 51;
        std::vector<std::string> g = {"call WaitForPrinting=0", "call ClearSlipDocumentBuffer=0",
                                      "set StringNumber=1", "set StringForPrinting=Строка 1",
                                      "call FillSlipDocumentWithUnfiscalInfo=0", "set StringNumber=2",
                                      "set StringForPrinting=Строка 2", "call FillSlipDocumentWithUnfiscalInfo=0",
                                      "set CheckType=0", "set CopyType=0", "set NumberOfCopies=0", "set CopyOffset1=0",
                                      "set CopyOffset2=0", "set CopyOffset3=0", "set CopyOffset4=0", "set CopyOffset5=0",
                                      "call OpenStandardFiscalSlipDocument=0"};
        auto add = [&g](const std::vector<std::string>& lines) { g.insert(g.end(), lines.begin(), lines.end()); };
        // The opening reads table 12 field 6: read as 2, it moves the first line from 10 to 15;
        // failing, it moves the line by 9, to 19.
        add(TableRead(12, 6, failed));
        add({tablesRead ? "set OperationBlockFirstString=15" : "set OperationBlockFirstString=19",
             "call WaitForPrinting=0", "set Quantity=1.25", "set Price=127.34", "set Department=1", "set Tax1=0",
             "set Tax2=0", "set Tax3=0", "set Tax4=0", "set StringForPrinting=Строка для печати",
             "call StandardRegistrationOnSlipDocument=0"});
        // Registration reads table 13 field 2: read as 4, it moves the line from 15 to 19;
        // failing, it moves by 3, from 19 to 22. Discount and charge then add their scripted line
        // count of 2 each.
        add(TableRead(13, 2, failed));
        add({tablesRead ? "set OperationBlockFirstString=19" : "set OperationBlockFirstString=22",
             "call WaitForPrinting=0", "set Summ1=14.5", "set Tax1=0", "set Tax2=0", "set Tax3=0", "set Tax4=0",
             "set StringForPrinting=", "call StandardDiscountOnSlipDocument=0",
             tablesRead ? "set OperationBlockFirstString=21" : "set OperationBlockFirstString=24",
             "call WaitForPrinting=0", "set Summ1=14.5", "set Tax1=0", "set Tax2=0", "set Tax3=0", "set Tax4=0",
             "set StringForPrinting=", "call StandardChargeOnSlipDocument=0",
             tablesRead ? "set OperationBlockFirstString=23" : "set OperationBlockFirstString=26",
             "call WaitForPrinting=0", "set Summ1=1235", "set Summ2=0", "set Summ3=0", "set Summ4=0",
             "set DiscountOnCheck=2.35", "set Tax1=0", "set Tax2=0", "set Tax3=0", "set Tax4=0",
             "set StringForPrinting=", "call StandardCloseCheckOnSlipDocument=0", "call WaitForPrinting=0",
             "set IsClearUnfiscalInfo=True", "set InfoType=2", "call PrintSlipDocument=0", "call WaitForPrinting=0"});
        return g;
    }
};

// The first line starts at 10; the standard steps answer their line count 2. The slip's texts are
// the same in English.
TEST_F(TestSlip, GoldenCallListWithTheTablesReadOrNot)
{
    // The guard rebinds the Russian texts when the test ends, whatever language the loop stopped
    // on, so later tests see Russian.
    const auto russian = qScopeGuard([] { common::BindTranslation("quorbin", "", "RU"); });
    for (const char* language : {"RU", "EN"})
    for (bool tablesRead : {true, false}) {
        SCOPED_TRACE(std::string(language) + (tablesRead ? " tables read" : " tables not read"));
        common::BindTranslation("quorbin", LORVIK_BIN_DIR, language);
        reg->Reset();
        if (tablesRead) {
            // The two answers go to the reads in call order: 2 for the opening's read, 4 for the
            // registration's.
            reg->Answer("ReadTable", 0, {{"ValueOfFieldInteger", 2}}); // table 12, field 6
            reg->Answer("ReadTable", 0, {{"ValueOfFieldInteger", 4}}); // table 13, field 2
        } else {
            reg->Codes("ReadTable", {51});
        }
        for (const char* m : {"StandardDiscountOnSlipDocument", "StandardChargeOnSlipDocument"})
            reg->Answer(m, 0, {{"StringQuantityInOperation", 2}});
        drv->setOperationBlockFirstString(10);
        // Clears what setting the start line journaled, so the comparison begins at
        // PrintTestSlip's first call.
        Taken();
        PrintTestSlip(*drv);
        EXPECT_EQ(Taken(), Golden(tablesRead));
    }
}

// Any checked step that fails ends the slip there, with the first line left as it got.
TEST_F(TestSlip, StopsAtTheFirstFailureWithTheBlockLineLeftAdvanced)
{
    reg->Codes("ReadTable", {51});
    reg->Answer("StandardDiscountOnSlipDocument", 0x4A);
    drv->setOperationBlockFirstString(0);
    EXPECT_THROW(PrintTestSlip(*drv), common::EAbort);
    EXPECT_EQ(reg->CallNames().back(), "StandardDiscountOnSlipDocument");
    // With every read failing, the opening moves the line from 0 to 9 and registration moves it to
    // 12. The discount then fails with 0x4A, PrintTestSlip throws EAbort, and the line stays at
    // 12.
    EXPECT_EQ(drv->OperationBlockFirstString(), 6 + 3 + 3);
    reg->Reset();
    reg->Codes("WaitForPrinting", {0x50});
    EXPECT_THROW(PrintTestSlip(*drv), common::EAbort);
    // A failed first WaitForPrinting ends the slip before any other call.
    EXPECT_EQ(reg->CallNames(), std::vector<std::string>{"WaitForPrinting"});
}

// Fixture for the report-buffer walks. It scripts lines per report; the walk's line sink collects
// into memo, and its check throws EAbort once checks passes stopAfter.
class ReportBuffer : public SlipDriver {
protected:
    // report -> its lines; anything past them answers 209.
    void ScriptReports(const std::vector<std::vector<std::string>>& reports)
    {
        for (const auto& lines : reports) {
            for (const std::string& line : lines)
                reg->Answer("ReadReportBufferLine", 0, {{"StringForPrinting", FromUtf8(line)}});
            // The end code on the line past a report's last one ends that report; on a report's
            // first line it ends the whole buffer.
            reg->Answer("ReadReportBufferLine", kReportBufferEnd);
        }
        // The next report has no line.
        reg->Answer("ReadReportBufferLine", kReportBufferEnd);
    }
    TReportWalk Walk()
    {
        return {[this](const QString& line) { memo << line; }, [this] {
                    if (++checks > stopAfter) throw common::EAbort();
                },
                [] {}};
    }
    QStringList memo;
    int checks = 0;
    int stopAfter = 100000;
};

TEST_F(ReportBuffer, WholeBufferByReportAndLine)
{
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> reports;
        int format;
        QStringList memo;
    };
    const Case cases[] = {
        {"empty buffer", {}, 1, {}},
        {"two reports", {{"A", "B"}, {"C"}}, 2,
         {QStringLiteral("<Отчет №0>"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("<Отчет №1>"),
          QStringLiteral("C")}},
        // Unchanged lines show their bytes in hex, a blank after each.
        {"format 0", {{"AB"}}, 0, {QStringLiteral("<Отчет №0>"), QStringLiteral("41 42 ")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reg->Reset();
        memo.clear();
        ScriptReports(c.reports);
        checks = 0;
        EXPECT_EQ(ReadWholeReportBuffer(*drv, c.format, Walk()), kReportBufferEnd);
        EXPECT_EQ(memo, c.memo);
    }
    // The last report ended at its second line, the walk at the next report's first.
    const auto calls = reg->CallsOf("ReadReportBufferLine");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(std::get<vontel::Integer>(*calls[1].Input("LineNumber")), 1);
    EXPECT_EQ(std::get<vontel::Integer>(*calls[2].Input("DocumentNumber")), 1);
    EXPECT_EQ(std::get<vontel::Integer>(*calls[2].Input("LineNumber")), 0);
}

TEST_F(ReportBuffer, ReportTwoHundredFiftyFiveEndsTheWalk)
{
    // Every report has one line.
    for (int r = 0; r <= 255; ++r) {
        reg->Answer("ReadReportBufferLine", 0, {{"StringForPrinting", FromUtf8("x")}});
        reg->Answer("ReadReportBufferLine", kReportBufferEnd);
    }
    // After report 255 the walk stops on its own, asking nothing of report 256, and returns 0.
    EXPECT_EQ(ReadWholeReportBuffer(*drv, 2, Walk()), 0);
    EXPECT_EQ(memo.size(), 2 * 256);
    // 256 reports give 512 calls and 512 memo lines, a header and a line for each, so memo[510] is
    // the last header.
    EXPECT_EQ(memo[510], QStringLiteral("<Отчет №255>"));
    EXPECT_EQ(reg->CallsOf("ReadReportBufferLine").size(), 2u * 256u);
}

TEST_F(ReportBuffer, OneReportUntilTheReadFails)
{
    ScriptReports({{"A", "B"}});
    EXPECT_EQ(ReadReportLines(*drv, 7, 1, Walk()), kReportBufferEnd);
    EXPECT_EQ(memo, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_THAT(Taken(), ::testing::IsSupersetOf({"set LineNumber=2", "set PrintBufferFormat=1", "set DocumentNumber=7"}));
    // A stop ends it before the next call.
    reg->Reset();
    memo.clear();
    ScriptReports({{"A", "B"}});
    checks = 0;
    // With stopAfter set to 1 the second check throws, so only "A" reaches memo and EAbort leaves
    // the function.
    stopAfter = 1;
    EXPECT_THROW(ReadReportLines(*drv, 0, 1, Walk()), common::EAbort);
    EXPECT_EQ(memo, QStringList{QStringLiteral("A")});
}

} // namespace
} // namespace quorbin::testing
