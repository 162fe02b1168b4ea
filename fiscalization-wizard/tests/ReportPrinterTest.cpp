#include "BusyRetry.h"
#include "DriverAccess.h"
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

// No answer (-1) ends the printing at once: the lines after it would each wait as long, and the
// register may have taken the line, so it is never sent again (at the wizard's own connection
// time-out too). Any other failure, the driver's own negative codes too, skips its line.
TEST_F(ReportPrinting, OnlyALineWithoutAnswerEndsThePrinting)
{
    drv.setTimeout(kConnectionTimeout);
    struct Case {
        Integer code;
        bool ends;
    };
    const Case cases[] = {
        {vontel::rc::NoLink, true}, {vontel::rc::BadAnswer, false}, {vontel::rc::PortBusy, false}, {51, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        UseModel(16);
        journal->clear();
        reg().Codes("PrintString", {0, c.code, 0});
        try {
            PrintReportLines(drv, {"one", "two", "three"});
            EXPECT_FALSE(c.ends) << "no error";
        } catch (const EDriverError& e) {
            EXPECT_TRUE(c.ends) << e.what();
            EXPECT_EQ(e.code(), c.code);
        }
        EXPECT_EQ(reg().CallsOf("PrintString").size(), c.ends ? 2u : 3u);
        EXPECT_EQ(reg().CallsOf("FeedDocument").empty(), c.ends);
        EXPECT_EQ(journal->calls().back(), "Disconnect");
    }
}

// A stop that ended the driver's wait for a line's answer (the page's CancelWait) leaves that line
// to the register, which may print it yet: it is not sent again, and the user is told which line to
// look for on the tape. Once the lines are out, a stop inside the feed, the wait or the cutter's
// read is the user's end and says nothing.
TEST_F(ReportPrinting, AStopInsideAWaitNamesTheLineTheRegisterMayHavePrinted)
{
    reg().Codes("PrintString", {0, vontel::rc::Cancelled});
    try {
        PrintReportLines(drv, {"one", "РНМ ККТ:          0000000001042469", "three"});
        ADD_FAILURE() << "no error";
    } catch (const EAbort& e) {
        ADD_FAILURE() << "silent";
    } catch (const common::EError& e) {
        EXPECT_STREQ(e.what(), "Печать остановлена до ответа ККТ на строку:\r\nРНМ ККТ: 0000000001042469\r\n"
                               "ККТ могла ее напечатать.");
    }
    EXPECT_THAT(Log(), ElementsAre("print one", "print РНМ ККТ:          0000000001042469 -> -7"));
    EXPECT_EQ(journal->calls().back(), "Disconnect");

    for (const char* method : {"FeedDocument", "WaitForPrinting", "ReadModelParamValue"}) {
        SCOPED_TRACE(method);
        UseModel(16);
        reg().Codes(method, {vontel::rc::Cancelled});
        EXPECT_THROW(PrintReportLines(drv, {"a", "b"}), EAbort);
        EXPECT_EQ(reg().CallsOf("PrintString").size(), 2u);
        EXPECT_TRUE(reg().CallsOf("CutCheck").empty());
    }
}

// A stop is asked before every try, so it waits for one exchange at most, also on a busy line.
TEST_F(ReportPrinting, AStopEndsThePrintingBeforeTheNextTry)
{
    reg().Codes("PrintString", {80});
    int asked = 0;
    EXPECT_THROW(PrintReportLines(drv, {"one", "two", "three"}, [&asked] { return ++asked == 3; }), EAbort);
    EXPECT_EQ(reg().CallsOf("PrintString").size(), 2u);
    EXPECT_TRUE(reg().CallsOf("FeedDocument").empty());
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
