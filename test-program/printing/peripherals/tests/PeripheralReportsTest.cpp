// The peripheral pages' texts and reports without a window: the module's flag letters and
// activation statuses, the polling mode, the modem's item texts, the bill acceptor's reports.
#include "ModemParams.h"
#include "PageFixture.h"
#include "PeripheralReports.h"

#include <QLocale>

namespace quorbin::testing {
namespace {

TEST(PeripheralTexts, ModuleStatusLetters)
{
    // Only the low byte is shown, as two upper-case hex digits and h: 0x1A8 gives A8h and the
    // letters for that byte, while 0x00 gives no letters.
    const std::vector<std::pair<int, std::string>> cases{
        {0x03, "03h, Flags: tt"}, {0x00, "00h, Flags: "}, {0x04, "04h, Flags: i"},
        {0xFF, "FFh, Flags: ttifwdsa"}, {0x1A8, "A8h, Flags: fda"}};
    for (const auto& [status, text] : cases) EXPECT_EQ(MFPStatusToString(status).toStdString(), text) << status;
}

TEST(PeripheralTexts, ActivationStatuses)
{
    // An unknown code such as 0x0B gives "Неизвестный статус"; 0x1A5 reads as A5h, so only the low
    // byte picks the text.
    const std::vector<std::pair<int, std::string>> cases{
        {0x00, "00h, Не была выполнена активизация МФП и не была вызвана команда подготовки активизации МФП"},
        {0xA5, "A5h, Успешная активизация МФП"},
        {0xAC, "ACh, Разрешено выполнение активизации"},
        {0xB4, "B4h, Ожидание кода разрешения активизации"},
        {0xCA, "CAh, Архив закрыт"},
        {0x0B, "0Bh, Неизвестный статус"},
        {0x1A5, "A5h, Успешная активизация МФП"}};
    for (const auto& [status, text] : cases) EXPECT_EQ(MFPExStatusToString(status).toStdString(), text) << status;
    // AnswerCodeLine writes 10 as 0Ah, two hex digits.
    EXPECT_EQ(AnswerCodeLine(10).toStdString(), "Код ответа: 0Ah");
}

TEST(PeripheralTexts, PollingMode)
{
    EXPECT_EQ(CAModeToStr(0).toStdString(), "не ведется");
    EXPECT_EQ(CAModeToStr(1).toStdString(), "ведется");
    // Modes other than 0 and 1 are shown as the bare number.
    EXPECT_EQ(CAModeToStr(7).toStdString(), "7");
}

TEST(PeripheralTexts, ModemItems)
{
    // There are 43 table entries; entry 28 is parameter 214, which is write-only, so its item
    // shows [W].
    ASSERT_EQ(kModemParams.size(), 43u);
    EXPECT_EQ(ModemItemText(kModemParams[0]).toStdString(), "0 [R] версия ПО");
    EXPECT_EQ(ModemItemText(kModemParams[1]).toStdString(), "1 [RW] пин-код  сим карты");
    EXPECT_EQ(ModemItemText(kModemParams[28]).toStdString(), "214 [W] перейти на следующий документ в очереди");
    // An item text is the number, the flag in brackets and the name, with the name's double spaces
    // kept.
    EXPECT_EQ(ModemItemText(kModemParams[42]).toStdString(), "253 [R] запрос напряжения  Vaux");
    EXPECT_EQ(ModemFlagText(kModemParams[30]).toStdString(), "[W]");
}

TEST_F(PageTest, CashAcceptorStatusReportGolden)
{
    // The report starts with an empty line, then a 40-dash rule around the title; the labels are
    // padded to one column after a leading space.
    reg->Answer("GetCashAcceptorStatus", 0,
                {{"CashAcceptorPollingMode", 1}, {"Poll1", 20}, {"Poll2", 0}, {"PollDescription", u"Ожидание"}});
    ASSERT_EQ(Driver().GetCashAcceptorStatus(), 0);
    const QStringList expected{
        QString(),
        u' ' + QString(40, u'-'),
        QStringLiteral(" Запрос состояния купюроприемника:"),
        u' ' + QString(40, u'-'),
        QStringLiteral(" Режим опроса купюроприемника : ведется"),
        QStringLiteral(" Poll1                        : 20"),
        QStringLiteral(" Poll2                        : 0"),
        QStringLiteral(" Описание: Ожидание"),
        u' ' + QString(40, u'-'),
    };
    EXPECT_EQ(CashAcceptorStatusReport(Driver()), expected);
}

TEST_F(PageTest, CashAcceptorRegistersStopAtTheFirstFailedType)
{
    // Five successful counts then a failure: reading stops after the sixth call, complete turns
    // false, and the report has its five header lines plus five counts, types 00 to 04.
    reg->Answer("ReadBanknoteCount", 0, {{"BanknoteCount", 3}});
    reg->Answer("ReadBanknoteCount", 0, {{"BanknoteCount", 3}});
    reg->Answer("ReadBanknoteCount", 0, {{"BanknoteCount", 3}});
    reg->Answer("ReadBanknoteCount", 0, {{"BanknoteCount", 3}});
    reg->Answer("ReadBanknoteCount", 0, {{"BanknoteCount", 3}});
    reg->Answer("ReadBanknoteCount", 0x33);
    Driver().setRegisterNumber(2);
    bool complete = true;
    const QStringList lines = CashAcceptorRegisterReport(Driver(), complete);
    EXPECT_FALSE(complete);
    ASSERT_EQ(lines.size(), 5 + 5);
    EXPECT_EQ(lines[4].toStdString(), " Номер набора регистров : 2");
    EXPECT_EQ(lines[5].toStdString(), " Количество купюр типа 00: 3");
    EXPECT_EQ(lines.last().toStdString(), " Количество купюр типа 04: 3");
    EXPECT_EQ(reg->CallsOf("ReadBanknoteCount").size(), 6u);

    // After Reset every read answers zero, so all 24 types are counted: five header lines, 24
    // counts and a closing rule give 30 lines, with type 23 at index 5 + 23 = 28.
    reg->Reset();
    const QStringList all = CashAcceptorRegisterReport(Driver(), complete);
    EXPECT_TRUE(complete);
    ASSERT_EQ(all.size(), 5 + 24 + 1);
    EXPECT_TRUE(all[28].startsWith(QStringLiteral(" Количество купюр типа 23: "))) << all[28].toStdString();
    EXPECT_EQ(all.last(), u' ' + QString(40, u'-'));
}

TEST_F(PageTest, WareRegistersWithTheLocaleSeparatorAndNoGrouping)
{
    // Currency 123456789 is 12345.6789 and shows as 12345, the locale separator, then 68; the
    // registers left unanswered show zero as 0 and 00.
    reg->Answer("GetWareBaseCashRegs", 0, {{"WareCode", 12}, {"RegSaleRec", vontel::Currency{123456789}},
                                           {"RegBuyReturnSession", vontel::Currency{5}}});
    ASSERT_EQ(Driver().GetWareBaseCashRegs(), 0);
    // The same driver values are reported once per user locale; only the separator changes.
    for (const TUserLocale& l : UserLocales()) {
        SCOPED_TRACE(l.name);
        ScopedLocale scope(l.locale);
        const QStringList lines = WareRegisterReport(Driver());
        ASSERT_EQ(lines.size(), 10);
        EXPECT_EQ(lines[0].toStdString(), "Запрос денежных регистров по коду товара: 12");
        EXPECT_TRUE(lines[1].isEmpty());
        EXPECT_EQ(lines[2].toStdString(), std::string("Регистр продаж по данному товару в чеке: 12345") + l.point + "68");
        EXPECT_EQ(lines[3].toStdString(), std::string("Регистр покупок по данному товару в чеке: 0") + l.point + "00");
        EXPECT_EQ(lines[9].toStdString(), std::string("Регистр возврата покупок по данному товару за смену: 0") + l.point + "00");
    }
}

// The activation report's date in the locale's short form and its time with the seconds.
TEST_F(PageTest, ActivationReportDateAndTimeInTheLocale)
{
    const vontel::Date date = vontel::DateFromParts(2024, 2, 1);
    // The time is the date-time's value minus the date's, which leaves the time of day.
    const vontel::Date time{vontel::DateFromParts(2024, 2, 1, 14, 5, 7).value - date.value};
    reg->Answer("MFPPrepareActivization", 0, {{"Date", date}, {"Time", time}});
    ASSERT_EQ(Driver().MFPPrepareActivization(), 0);
    // The expected short dates follow the order of UserLocales().
    const struct {
        const char* date;
    } dates[] = {{"1 Feb 2024"}, {"01.02.2024"}};
    int i = 0;
    for (const TUserLocale& l : UserLocales()) {
        SCOPED_TRACE(l.name);
        ScopedLocale scope(l.locale);
        const QStringList lines = MFPActivationReport(Driver());
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0].toStdString(), std::string(" Дата                    : ") + dates[i++].date);
        // The time shows hours, minutes and seconds with zero padding in both locales.
        EXPECT_EQ(lines[1].toStdString(), " Время                   : 14:05:07");
    }
}

} // namespace
} // namespace quorbin::testing
