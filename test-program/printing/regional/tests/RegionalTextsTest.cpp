// The SKNO lines, the identifier, the payment's requisites and statuses, and amounts as typed.
#include "RegionalTexts.h"

#include "Cp1251.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace quorbin {
namespace {

TEST(SKNOStatus, TheWordInHexThenOneLinePerBit)
{
    // 0x0841 has bits 0, 6 and 11 set; the lines are the hex word, then one line per bit from 0 to
    // 11.
    const QStringList lines = SKNOStatusLines(0x0841);
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[0].toStdString(), "Статус СКНО: 0841h");
    for (int bit = 0; bit < 12; ++bit) {
        const bool set = bit == 0 || bit == 6 || bit == 11;
        EXPECT_TRUE(lines[bit + 1].endsWith(set ? QStringLiteral(": [да]") : QStringLiteral(": [нет]"))) << lines[bit + 1].toStdString();
    }
    EXPECT_EQ(lines[1].toStdString(), "Занят: [да]");
    EXPECT_EQ(lines[12].toStdString(), "СКНО исправно: [да]");
    // The status word is always four hex digits, here with every bit set.
    EXPECT_EQ(SKNOStatusLines(0xFFFF)[0].toStdString(), "Статус СКНО: FFFFh");
}

TEST(SKNOStatus, ErrorAndIdentifier)
{
    EXPECT_EQ(SKNOErrorLine(0).toStdString(), "Ошибка СКНО: 0h");
    // The error code has no zero padding: 0 gives "0h" and 0x1F gives "1Fh".
    EXPECT_EQ(SKNOErrorLine(0x1F).toStdString(), "Ошибка СКНО: 1Fh");
    EXPECT_EQ(SKNOIdentifierText(common::Cp1251ToUtf16(std::string("\x01\xA2\xFF", 3))).toStdString(), "01A2FF");
    // An empty identifier gives empty text.
    EXPECT_TRUE(SKNOIdentifierText({}).isEmpty());
}

TEST(OnlinePayTexts, TransactionStatuses)
{
    const struct {
        int status;
        const char* text;
    } cases[] = {
        {0, "0 - Неизвестно"},
        {3, "3 - Транзакция завершена успешно(одобрена)"},
        {4, "4 - Транзакция завершена неудачей(не одобрена)"},
        {7, "7 - Неизвестный код"},
        {-1, "-1 - Неизвестный код"},
    };
    // Codes without a text, including negative ones, keep the number and read "Неизвестный код".
    for (const auto& c : cases) EXPECT_EQ(OPTransactionStatusToStr(c.status).toStdString(), c.text) << c.status;
}

TEST(OnlinePayTexts, RequisitesOneToTenThen254)
{
    EXPECT_EQ(RequisiteToStr(2).toStdString(), "Способ оплаты: Алипей");
    EXPECT_EQ(RequisiteToStr(254).toStdString(), "Текст последней ошибки");
    // Numbers outside 1 to 10 and 254 have no requisite text.
    for (int none : {0, 11, 253, 255}) EXPECT_TRUE(RequisiteToStr(none).isEmpty()) << none;
    const auto items = RequisiteItems();
    ASSERT_EQ(items.size(), 11u);
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(items[n - 1].number, n);
        // Each item's text is the number, " - ", then RequisiteToStr of that number.
        EXPECT_EQ(items[n - 1].text, QString::number(n) + QStringLiteral(" - ") + RequisiteToStr(n));
    }
    EXPECT_EQ(items[10].number, 254);
    EXPECT_EQ(items[10].text.toStdString(), "254 - Текст последней ошибки");
}

} // namespace
} // namespace quorbin
