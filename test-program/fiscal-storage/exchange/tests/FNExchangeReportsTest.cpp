// The reports of the data and exchange pages without a window: padding and hex, the exchange
// status bits, the ticket, the sums with their exact total.
#include "FNExchangeReports.h"
#include "MoneyText.h"
#include "StringUtils.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace quorbin {
namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

TEST(FNExchangeReports, LeadingZerosAndHex)
{
    struct Case { const char* s; std::size_t len; const char* expected; };
    // Shorter text is padded with zeros on the left and longer text is cut to its first len
    // characters: "42" becomes "0042", "98765" becomes "9876", and "" becomes "00".
    for (const Case& c : {Case{"42", 4, "0042"}, Case{"98765", 4, "9876"}, Case{"", 2, "00"}, Case{"1234", 4, "1234"}})
        EXPECT_EQ(common::AddLeadingZeros(c.s, c.len), c.expected) << c.s;
    // Hex text is read pair by pair until a pair that is not hex, and lower case is accepted;
    // bytes are written back in upper case with one space between them.
    EXPECT_EQ(HexTextToBytes(U("0A ZZ 1B")), QByteArray("\x0A", 1));
    EXPECT_EQ(HexTextToBytes(U("01 A2 ff")), QByteArray("\x01\xA2\xFF", 3));
    EXPECT_EQ(BytesToHexText(QByteArray("\x01\xA2\xFF", 3)), U("01 A2 FF"));
}

TEST(FNExchangeReports, ExchangeStatus)
{
    QLocale::setDefault(QLocale::c());
    // Status 63 appears as 3Fh and sets every flag line from 3 to 8 to [да]; the 1 sets the
    // reading state, and the count 2 and first document 7 follow.
    const QStringList all = InfoExchangeReport({63, 1, 2, 7, {}, {}});
    const QString sep = u' ' + QString(40, u'-');
    ASSERT_EQ(all.size(), 14);
    EXPECT_EQ(all[0], sep);
    EXPECT_EQ(all[1], U(" Статус инф. обмена      : 3Fh"));
    EXPECT_EQ(all[3], U(" Транспортное соединение установлено     : [да]"));
    EXPECT_EQ(all[8], U(" Ожидание ответа на команду от ОФД       : [да]"));
    EXPECT_EQ(all[10], U(" Состояние чтения сообщения              : [да]"));
    EXPECT_EQ(all[11], U(" Количество сообщений для ОФД: 2"));
    EXPECT_EQ(all[12], U(" Номер документа для ОФД первого в очереди: 7"));
    const QStringList none = InfoExchangeReport({0, 0, 0, 0, {}, {}});
    // Zero is written as 0h, with no leading zero.
    EXPECT_EQ(none[1], U(" Статус инф. обмена      : 0h"));
    for (int i = 3; i < 9; ++i) EXPECT_TRUE(none[i].endsWith(U(": [нет]"))) << i;
    EXPECT_EQ(none[10], U(" Состояние чтения сообщения              : [нет]"));
}

TEST(FNExchangeReports, Ticket)
{
    // The sign's bytes show as hex text and the document number as plain decimal, in the last two
    // of the six lines.
    const QStringList t = OFDTicketReport({}, {}, QByteArray("\x01\xAB", 2), 12);
    ASSERT_EQ(t.size(), 6);
    EXPECT_EQ(t[1], U(" Квитанция"));
    EXPECT_EQ(t[4], U(" Фискальный признак ОФД  : 01 AB"));
    EXPECT_EQ(t[5], U(" Номер ФД                : 12"));
    EXPECT_EQ(UnconfirmedCountReport(3), QStringList{U(" Кол-во неподтвержденных документов: 3")});
}

TEST(FNExchangeReports, Sums)
{
    QLocale::setDefault(QLocale(QLocale::Russian));
    std::array<vontel::Currency, 16> cents;
    cents.fill(100); // 0.01 each
    // Sixteen sums, a dashed line and the total make 19 lines; sixteen times 0.01 gives 0,16 with
    // the Russian decimal comma.
    const QStringList r = NonClearableExReport(2, cents);
    ASSERT_EQ(r.size(), 19);
    EXPECT_EQ(r[0], U("Необн. суммы возврата прихода:"));
    EXPECT_EQ(r[1], U("Summ1 : 0,01"));
    EXPECT_EQ(r[16], U("Summ16: 0,01"));
    EXPECT_EQ(r[17], QString(25, u'-'));
    EXPECT_EQ(r[18], U("Total : 0,16"));
    // A type outside 1 to 4 leaves the heading without a type name.
    for (int type : {0, 5, -1}) EXPECT_EQ(NonClearableExReport(type, cents)[0], U("Необн. суммы :")) << type;
    // Ten-thousandths shown to two decimals: 12345600 is 1234,56, -5000 is -0,50, and 49 shows as
    // 0,00.
    EXPECT_EQ(NonClearableReport({12345600, -5000, 0, 49}),
              (QStringList{U("Приход: 1234,56"), U("Возврат прихода: -0,50"), U("Расход: 0,00"), U("Возврат расхода: 0,00")}));
    // Exact where a double would drift: 2^53 + 1 hundredths.
    EXPECT_EQ(CurrToStrF(9007199254740993LL * 100), U("90071992547409,93"));
    QLocale::setDefault(QLocale::c());
    // Under the C locale the point is used and no thousands grouping is added.
    EXPECT_EQ(CurrToStrF(1000000000), U("100000.00"));
}

} // namespace
} // namespace quorbin
