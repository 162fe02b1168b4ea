// The connection pages' texts and counters without a window: the search result, the listener's
// decoding and line count, and the repetition test's figures.
#include "ListenerText.h"
#include "RepetitionStats.h"
#include "fmuFindDevice.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace quorbin {
namespace {

// Joins with LF so a report compares as one string.
QString Join(const QStringList& lines)
{
    return lines.join(u'\n');
}

TEST(FindDeviceReport, NamesThePortAndRateFound)
{
    // The expected text ties the second argument 3 to COM3 and the third, 6, to the rate 115200; a
    // first argument of 0 reports a device found.
    EXPECT_EQ(Join(FindDeviceReport(0, 3, 6)).toStdString(), "Устройство найдено.\nПорт: COM3, Скорость: 115200");
    // A negative first argument gives only the not-found line, with no port or rate.
    EXPECT_EQ(Join(FindDeviceReport(-1, 3, 6)).toStdString(), "Устройство не найдено.");
}

TEST(ListenerText, CountsLinesAsAStringListDoes)
{
    struct Case {
        const char* name;
        const char* text;
        int lines;
    } cases[] = {
        {"empty datagram", "", 0},
        {"two lines by CR LF", "a\r\nb", 2},
        {"final break adds no line", "a\r\nb\r\n", 2},
        {"lone CR and LF end lines", "a\rb\nc", 3},
        {"LF CR is two breaks", "\n\r", 2},
        {"empty lines count", "a\r\n\r\nb", 3},
        {"one line without break", "abc", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Latin-1 maps each byte to one character, so the CR and LF bytes reach CountLines
        // unchanged.
        EXPECT_EQ(CountLines(QString::fromLatin1(c.text)), c.lines);
    }
}

TEST(ListenerText, DecodesCP866OrTheSystemCodePage)
{
    const QByteArray bytes("\x80\xA0\xE0\xB0", 4);
    EXPECT_EQ(DecodePacket(bytes, true).toStdString(), "Аар?"); // box drawing has no Windows-1251 form
    EXPECT_EQ(DecodePacket(bytes, false).toStdString(), "Ђ\u00A0а°");
}

TEST(RepetitionStats, CountsAndStopsAtAFailureOnceTimeHasPassed)
{
    TRepetitionStats s;
    // A non-zero first argument counts as a failure here (three of five calls). Add returns true
    // for the failure at time 20 with the flag set, but not for the one at time 0 or the one
    // without the flag.
    EXPECT_FALSE(s.Add(0, 0, true));
    EXPECT_FALSE(s.Add(80, 0, true)); // no time yet: neither speed nor a stop
    EXPECT_EQ(s.Speed, 0);
    EXPECT_FALSE(s.Add(0, 10, true));
    // Three repetitions at time 10 give 300, and one failure in three gives a rate of 33.3
    // percent.
    EXPECT_EQ(s.Speed, 300);
    EXPECT_DOUBLE_EQ(s.ErrRate, 100.0 / 3);
    EXPECT_TRUE(s.Add(80, 20, true));
    EXPECT_FALSE(s.Add(80, 30, false));
    EXPECT_EQ(s.RepCount, 5);
    EXPECT_EQ(s.ErrCount, 3);
    s.Reset();
    EXPECT_EQ(s.RepCount, 0);
}

TEST(RepetitionStats, FiguresBeforeTheFirstCheckDivideByNothing)
{
    // The C locale fixes '.' as the decimal point in "14.29".
    QLocale::setDefault(QLocale::c());
    const TRepetitionFigures none = RepetitionFigures(0, 0, 0, 0, 250);
    EXPECT_EQ(none.CommandTime.toStdString(), "0");
    const TRepetitionFigures f = RepetitionFigures(7, 1, 3, 100.0 / 7, 2500);
    // 2500 over 7 repetitions is 357.1, shown as 357; the rate 14.2857 shows two decimals, and
    // 2500 shows as 2.
    EXPECT_EQ(f.CommandTime.toStdString(), "357");
    EXPECT_EQ(f.ErrRate.toStdString(), "14.29");
    EXPECT_EQ(f.TestTime.toStdString(), "2");
}

} // namespace
} // namespace quorbin
