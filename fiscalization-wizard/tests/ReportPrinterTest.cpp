#include "BusyRetry.h"
#include "Errors.h"
#include "FakeClock.h"
#include "ReportPrinter.h"
#include "ScriptedDevice.h"

#include <Journal.h>
#include <ResultCodes.h>

#include <gmock/gmock.h>

namespace pellingo {
namespace {

using ::testing::ElementsAre;
using vontel::Integer;

class ReportPrinting : public testing::ScriptedDevice {
protected:
    ReportPrinting()
    {
        saved = BusyRetryConfig();
        BusyRetryConfig().clock = &clock;
        drv.setJournal(journal);
        reg().Answer("ReadModelParamValue", 0, {{"ModelParamValue", true}});
    }
    ~ReportPrinting() override { BusyRetryConfig() = saved; }

    testing::FakeClock clock;
    BusyRetrySettings saved;
    std::shared_ptr<vontel::MemoryJournal> journal = std::make_shared<vontel::MemoryJournal>();
};

TEST_F(ReportPrinting, BusyLinesAreTriedFiveTimesOthersSkipped)
{
    device->params.erase(35);
    reg().Codes("PrintString", {80, 80, 75, 80, 80, 51, 0});
    PrintReportLines(drv, {"one", "two", "three"});
    EXPECT_THAT(Log(), ElementsAre("print one -> 80", "print one -> 80", "print one -> 75", "print one -> 80",
                                   "print one -> 80", "print two -> 51", "print three", "FeedDocument",
                                   "WaitForPrinting", "param 35", "CutCheck"));
    EXPECT_EQ(clock.Sleeps(), 5) << "a pause after each busy answer";
    EXPECT_EQ(*reg().CallsOf("FeedDocument").at(0).Input("StringQuantity"), vontel::Value(Integer{8}));
    EXPECT_EQ(*reg().CallsOf("CutCheck").at(0).Input("CutType"), vontel::Value(true));
    EXPECT_EQ(journal->calls().back(), "Disconnect");
}

TEST_F(ReportPrinting, ALineWithoutAnswerEndsThePrintingAtOnceAndAStopBeforeTheNextLine)
{
    reg().Codes("PrintString", {0, vontel::rc::NoLink});
    try {
        PrintReportLines(drv, {"one", "two", "three"});
        ADD_FAILURE() << "no error";
    } catch (const EDriverError& e) {
        EXPECT_EQ(e.code(), vontel::rc::NoLink);
    }
    EXPECT_EQ(reg().CallsOf("PrintString").size(), 2u) << "the lines after it would each wait as long";
    EXPECT_TRUE(reg().CallsOf("FeedDocument").empty());
    EXPECT_EQ(journal->calls().back(), "Disconnect");

    reg().Reset();
    int asked = 0;
    EXPECT_THROW(PrintReportLines(drv, {"one", "two", "three"}, [&asked] { return ++asked == 2; }), EAbort);
    EXPECT_EQ(reg().CallsOf("PrintString").size(), 1u);
    EXPECT_EQ(journal->calls().back(), "Disconnect");
}

TEST_F(ReportPrinting, NoCutterNoCut)
{
    device->params[35] = false;
    PrintReportLines(drv, {"x"});
    EXPECT_THAT(Log(), ElementsAre("print x", "FeedDocument", "WaitForPrinting", "param 35"));
}

TEST_F(ReportPrinting, FailingFeedRaisesAfterTheLines)
{
    for (const char* method : {"FeedDocument", "WaitForPrinting", "ReadModelParamValue"}) {
        SCOPED_TRACE(method);
        UseModel(16);
        reg().Codes(method, {58});
        journal->clear();
        EXPECT_THROW(PrintReportLines(drv, {"a", "b"}), EDriverError);
        EXPECT_EQ(reg().CallsOf("PrintString").size(), 2u);
        EXPECT_TRUE(reg().CallsOf("CutCheck").empty());
        EXPECT_EQ(journal->calls().back(), "Disconnect");
    }
}

TEST_F(ReportPrinting, CharactersPerLineOfFontOne)
{
    struct Case {
        Integer printWidth, charWidth;
        int chars;
    };
    for (const Case& c : {Case{576, 12, 48}, Case{576, 0, 40}, Case{5, 12, 40}}) {
        SCOPED_TRACE(c.charWidth);
        UseModel(16);
        reg().Answer("GetFontMetrics", 0, {{"PrintWidth", c.printWidth}, {"CharWidth", c.charWidth}});
        EXPECT_EQ(ReportCharsPerLine(drv), c.chars);
        EXPECT_EQ(*reg().Calls().at(0).Input("FontType"), vontel::Value(Integer{1}));
    }
    reg().Reset();
    reg().Codes("GetFontMetrics", {51});
    EXPECT_THROW(ReportCharsPerLine(drv), EDriverError);
}

} // namespace
} // namespace pellingo
