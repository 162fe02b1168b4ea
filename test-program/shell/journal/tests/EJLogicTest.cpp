// The journal's texts and readers without a window: the flag lines and state sections as golden
// texts, and the line readers against scripted line streams.
#include "Link.h"
#include "EJReader.h"
#include "EJReports.h"
#include "ScriptedRegister.h"
#include "SaveFile.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace quorbin {
namespace {

using vontel::FromUtf8;

// The golden texts are Cyrillic, so each literal is decoded as UTF-8.
QString U(const char* text) { return QString::fromUtf8(text); }

TEST(EJFlags, DocumentTypeAndFlagLines)
{
    // 0x46 is 70, the value shown in the "Флаги (70)" heading of the code 1 section; its document
    // type matches that of 2.
    EXPECT_EQ(EKLZFlagLines(0x46), (QStringList{U("  <T> Тип документа         : возврат продажи"),
                                                U("  <I> Открыт архив          : [да]"),
                                                U("  <F> Выполнена активизация : [нет]"),
                                                U("  <W> Режим отчета          : [нет]"),
                                                U("  <D> Открыт документ       : [нет]"),
                                                U("  <S> Открыта смена         : [да]"),
                                                U("  <A> Ошибка устройства     : [нет]")}));
    // 0xFF still gives the fourth type, so only part of the byte picks the document type.
    const std::pair<int, const char*> types[] = {{0, "продажа"}, {1, "покупка"}, {2, "возврат продажи"}, {0xFF, "возврат покупки"}};
    for (auto [flags, text] : types) EXPECT_EQ(EJDocumentTypeText(flags), U(text)) << flags;
}

class EJDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The driver talks to the scripted register directly, and each test queues that register's
        // answers in advance.
        drv.setLink(std::make_shared<vontel::DirectLink>(reg));
        drv.setPointPosition(true);
    }
    // The lines a stream gives, then its end code.
    void Stream(std::initializer_list<const char*> lines, vontel::Integer end = kEJNoMoreData)
    {
        // Each line is a successful GetEKLZData answer, and the end code is queued after them as
        // one more call.
        for (const char* line : lines) reg->Answer("GetEKLZData", 0, {{"EKLZData", FromUtf8(line)}});
        reg->Codes("GetEKLZData", {end});
    }
    std::shared_ptr<vontel::ScriptedRegister> reg = std::make_shared<vontel::ScriptedRegister>();
    TDriver drv;
};

TEST_F(EJDriverTest, StateSectionsAsGoldenTexts)
{
    // The time is set on day 1899-12-30, so only its clock part carries a value.
    drv.setLastKPKDate(vontel::DateFromParts(2024, 3, 7));
    drv.setLastKPKTime(vontel::Date{vontel::DateFromParts(1899, 12, 30, 14, 5, 9).value});
    // The amount is in ten-thousandths: 123456789 is 12345.6789, written with two decimals as
    // 12345.68.
    drv.setLastKPKDocumentResult(123456789);
    drv.setLastKPKNumber(77);
    drv.setEKLZNumber(FromUtf8("0012345678"));
    drv.setEKLZFlags(0x46);
    // The date, time and amount as the user's locale writes them: seconds kept, thousands not grouped.
    const struct {
        QLocale locale;
        const char* date;
        const char* amount;
    } locales[] = {{QLocale::c(), "7 Mar 2024", "12345.68"}, {QLocale(QLocale::Russian, QLocale::Russia), "07.03.2024", "12345,68"}};
    for (const auto& l : locales) {
        QLocale::setDefault(l.locale);
        const QStringList code1 = EJCode1Section(drv);
        // Only the first eight lines are compared, because the flag lines are already covered by
        // the EJFlags test.
        EXPECT_EQ(code1.mid(0, 8).join(u'\n'), U(" ------------------------------------\n"
                                                 " Дата                 : ") + U(l.date) + U("\n"
                                                 " Время                : 14:05:09\n"
                                                 " Итог                 : ") + U(l.amount) + U("\n"
                                                 " Номер КПК            : 77\n"
                                                 " Регистр. номер ЭКЛЗ  : 0012345678\n"
                                                 " ------------------------------------\n"
                                                 " Флаги (70)"));
        // There are fifteen lines: the eight checked above plus the seven flag lines.
        EXPECT_EQ(code1.size(), 15);
    }
    // The default locale is restored so that the later sections and tests see the C locale again.
    QLocale::setDefault(QLocale::c());

    drv.setSessionNumber(12);
    // 10000 is 1.00, in the same ten-thousandths as the total of code 1.
    drv.setSumm1(10000);
    drv.setSumm2(20000);
    drv.setSumm3(30000);
    drv.setSumm4(40000);
    EXPECT_EQ(EJCode2Section(drv).join(u'\n'), U(" ------------------------------------\n"
                                                 " Номер смены     : 12\n"
                                                 " Продажа         : 1.00\n"
                                                 " Покупка         : 2.00\n"
                                                 " Возврат продаж  : 3.00\n"
                                                 " Возврат покупок : 4.00"));
    drv.setTransmitStatus(1);
    drv.setTransmitQueueSize(2);
    drv.setTransmitSessionNumber(3);
    drv.setTransmitDocumentNumber(4);
    EXPECT_EQ(EJCode3Section(drv).join(u'\n'), U(" ------------------------------------\n"
                                                 "Код состояния передачи данных  : 1\n"
                                                 "Документов в очереди отправки  : 2\n"
                                                 "Номер отправленной смены       : 3\n"
                                                 "Номер отправленного документа  : 4"));
    drv.setEKLZVersion(FromUtf8("02.08"));
    EXPECT_EQ(EJVersionSection(drv).last(), U(" Версия          : 02.08"));
    // The serial section reuses the number set for code 1 above.
    EXPECT_EQ(EJSerialSection(drv).last(), U(" Регистр. номер  : 0012345678"));
}

TEST_F(EJDriverTest, LinesUntil169ClearTheResult)
{
    Stream({"first", "second"});
    QStringList lines;
    int steps = 0;
    // The stop test is polled once after each line and not after the end code, which gives two
    // steps for two lines.
    EXPECT_FALSE(ReadEKLZLines(drv, [&](const QString& l) { lines << l; }, [&] { ++steps; return false; }));
    EXPECT_EQ(lines, (QStringList{"first", "second"}));
    EXPECT_EQ(steps, 2);
    // There are three data reads: two lines, then the end code, after which ClearResult is called.
    EXPECT_EQ(reg->CallNames(), (std::vector<std::string>{"GetEKLZData", "GetEKLZData", "GetEKLZData", "ClearResult"}));
    // The normal end does not leave its code behind as the driver's result.
    EXPECT_EQ(drv.ResultCode(), 0);
}

TEST_F(EJDriverTest, AStopInterruptsAndAnotherCodeEndsSilently)
{
    Stream({"1", "2", "3", "4"});
    QStringList lines;
    // The stop test turns true after the second line, so the third line is never asked for and the
    // transfer is interrupted instead.
    EXPECT_TRUE(ReadEKLZLines(drv, [&](const QString& l) { lines << l; }, [&] { return lines.size() == 2; }));
    EXPECT_EQ(lines.size(), 2);
    EXPECT_EQ(reg->CallNames(), (std::vector<std::string>{"GetEKLZData", "GetEKLZData", "EKLZInterrupt"}));

    reg->Reset();
    // Any other end code ends the read with EAbort: the line before it is kept, the code stays as
    // the result, and there is neither an interrupt nor a ClearResult.
    Stream({"1"}, 0xA4);
    lines.clear();
    EXPECT_THROW(ReadEKLZLines(drv, [&](const QString& l) { lines << l; }, [] { return false; }), common::EAbort);
    EXPECT_EQ(lines.size(), 1);
    EXPECT_EQ(drv.ResultCode(), 0xA4);
    EXPECT_EQ(reg->CallNames(), (std::vector<std::string>{"GetEKLZData", "GetEKLZData"}));
}

TEST_F(EJDriverTest, SessionRangeReadsEachSessionAndInterruptsAfterIt)
{
    // The two streams are queued back to back and are used by sessions 3 and 4 in turn.
    Stream({"a"});
    Stream({"b", "c"});
    QStringList lines;
    std::vector<int> done;
    ReadEKLZSessions(drv, {3, 4, false}, [&](const QString& l) { lines << l; }, [&](int n) { done.push_back(n); },
                     [] { return false; });
    EXPECT_EQ(lines, (QStringList{"a", "b", "c"}));
    // The progress callback receives the count of sessions finished, 1 and then 2, not the session
    // numbers.
    EXPECT_EQ(done, (std::vector<int>{1, 2}));
    const auto journals = reg->CallsOf("GetEKLZJournal");
    ASSERT_EQ(journals.size(), 2u);
    EXPECT_EQ(std::get<vontel::Integer>(*journals[1].Input("SessionNumber")), 4);
    // An interrupt follows each session, even one whose stream ended normally.
    EXPECT_EQ(reg->CallsOf("EKLZInterrupt").size(), 2u);

    // Last below first: nothing at all.
    reg->Reset();
    // A range with last below first makes no call at all, whatever the stop test would say.
    ReadEKLZSessions(drv, {5, 4, true}, [&](const QString& l) { lines << l; }, [&](int n) { done.push_back(n); },
                     [] { return true; });
    EXPECT_TRUE(reg->CallNames().empty());
}

TEST_F(EJDriverTest, AStopEndsTheRangeBeforeTheNextSession)
{
    Stream({"a", "b", "c"});
    int lines = 0;
    // In totals mode each session is requested with GetEKLZSessionTotal; the stop after two lines
    // interrupts, and sessions 2 and 3 are never requested.
    ReadEKLZSessions(drv, {1, 3, true}, [&](const QString&) { ++lines; }, [](int) {}, [&] { return lines == 2; });
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(reg->CallNames(), (std::vector<std::string>{"GetEKLZSessionTotal", "GetEKLZData", "GetEKLZData", "EKLZInterrupt"}));
}

TEST(EJFile, NamesCountsAndBytes)
{
    EXPECT_EQ(EJDefaultFileName(false, 3, 5), U("Контрольная_лента_3-5.txt"));
    EXPECT_EQ(EJDefaultFileName(true, 1, 1), U("Итоги_смен_1-1.txt"));
    EXPECT_EQ(EJSessionCount(3, 5), 3);
    EXPECT_EQ(EJSessionCount(4, 4), 1);
    // An empty range counts 0, which is why the progress range in the page is kept at a minimum of
    // 1.
    EXPECT_EQ(EJSessionCount(5, 4), 0);
    // "Смена" in Windows-1251, CR LF after every line, the last one too.
    EXPECT_EQ(common::AnsiTextBytes({U("Смена"), QString()}), QByteArray("\xD1\xEC\xE5\xED\xE0\r\n\r\n"));
}

} // namespace
} // namespace quorbin
