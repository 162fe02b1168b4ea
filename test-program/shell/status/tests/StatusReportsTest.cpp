// The status pages' report texts without a window: golden texts of the status reports and the IBM
// reports.
#include "DeviceStatusReports.h"
#include "IBMStatusReports.h"
#include "Vontel.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace quorbin {
namespace {

using vontel::FromUtf8;

// Russian formats, as on the operator's computer: dates dd.MM.yyyy, decimal comma.
class ReportTest : public ::testing::Test {
protected:
    // Russian locale as the default, so each report in these tests formats numbers with a decimal
    // comma and dates as dd.MM.yyyy, for example 3.05 as "3,05".
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    // The C locale is restored after each test, so the Russian default does not carry over to
    // later tests in the same process.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // A register with every status field set to something that tells the lines apart.
    static void FillStatus(vontel::Vontel& d)
    {
        d.setECRMode(4);
        d.setECRModeDescription(FromUtf8("Закрытая смена"));
        d.setECRAdvancedMode(0);
        d.setECRAdvancedModeDescription(FromUtf8("Бумага есть"));
        d.setECRModeStatus(0);
        d.setECRSoftVersion(FromUtf8("C.1"));
        d.setECRBuild(12345);
        d.setECRSoftDate(vontel::DateFromParts(2024, 3, 15));
        d.setFMSoftVersion(FromUtf8("F.2"));
        d.setFMBuild(321);
        d.setFMSoftDate(vontel::DateFromParts(2023, 1, 2));
        d.setLogicalNumber(1);
        d.setOpenDocumentNumber(17);
        d.setPortNumber(0);
        d.setRegistrationNumber(1);
        d.setFreeRegistration(15);
        d.setSessionNumber(42);
        d.setFreeRecordInFM(2048);
        d.setDate(vontel::DateFromParts(2025, 6, 30));
        // The date part is 30.12.1899 and only the clock part is set; the long report prints this
        // as "Время: 14:05:09".
        d.setTime(vontel::Date{vontel::DateFromParts(1899, 12, 30, 14, 5, 9).value});
        d.setSerialNumber(FromUtf8("0012345678901234"));
        // An empty INN is printed as "не задан", while an empty serial number (see
        // SerialNumberLine) is printed as "не введен".
        d.setINN(vontel::Text());
        // Printed as "0005h, 5", four hex digits then decimal; the ECR flag lines with [да] follow
        // the booleans set just below (quantity precision, receipt ribbon), and PointPosition
        // false gives "2 знака после запятой в цене: [нет]".
        d.setECRFlags(5);
        d.setQuantityPointPosition(true);
        d.setPointPosition(false);
        d.setReceiptRibbonIsPresent(true);
        // Printed as "05h, 5" with two hex digits; IsBatteryLow true appears as "Батарея ФП
        // заряжена более 80 %: [нет]", the line stating the opposite.
        d.setFMFlags(5);
        d.setIsBatteryLow(true);
        // 5 sets bits 0 and 2, and in the SKNO block the first and third lines, "Занят" and
        // "Соединение с сервером", are the ones marked [да].
        d.setSKNOStatus(5);
    }
};

// Lines joined with '\n' and no trailing newline, so a report compares against one multi-line
// literal; a report's empty first line becomes the literal's leading newline.
QString Join(const QStringList& lines)
{
    return lines.join(u'\n');
}

TEST_F(ReportTest, LongStatusOfARegisterWithFiscalMemory)
{
    vontel::Vontel d;
    FillStatus(d);
    TStatusCaps caps;
    // The caps choose which blocks the report holds; with SKNO the report ends in the SKNO block,
    // whose lines carry no leading space.
    caps.RedaRura = true;
    caps.SKNO = true;
    // The raw string opens with a newline, matching the report's empty first line, and "Режим: "
    // keeps its trailing space.
    const QString expected = QString::fromUtf8(R"(
 ----------------------------------------
 Запрос состояния:
 ----------------------------------------
 Режим: 
  4, Закрытая смена
 ----------------------------------------
 Версия ПО                 : C.1
 Сборка ПО                 : 12345
 Дата ПО                   : 15.03.2024
 ----------------------------------------
 Версия ПО ФП              : F.2
 Сборка ПО ФП              : 321
 Дата ПО ФП                : 02.01.2023
 ----------------------------------------
 Подрежим                  : 0, Бумага есть
 Статус режима             : 0
 Номер ККМ в зале          : 1
 Номер документа           : 17
 Номер порта               : 0
 Количество фискализаций   : 1
 Осталось фискализаций     : 15
 Последняя закрытая смена  : 42
 Свободных записей в ФП    : 2048
 Дата                      : 30.06.2025
 Время                     : 14:05:09
 Заводской номер           : 0012345678901234
 ИНН                       : не задан
 ----------------------------------------
 ФлагиKKT                  : 0005h, 5
 ----------------------------------------
 Увеличенная точность количества  : [да]
 Бумага на выходе из накопителя   : [нет]
 Бумага на входе в накопитель     : [нет]
 ЭКЛЗ почти заполнена             : [нет]
 Денежный ящик открыт             : [нет]
 Крышка корпуса поднята           : [нет]
 Рычаг термоголовки чека опущен   : [нет]
 Рычаг термоголовки журнала опущен: [нет]
 Оптический датчик чека           : [нет]
 Оптический датчик журнала        : [нет]
 ЭКЛЗ есть                        : [нет]
 2 знака после запятой в цене     : [нет]
 Нижний датчик ПД                 : [нет]
 Верхний датчик ПД                : [нет]
 Рулон чековой ленты              : [да]
 Рулон контрольной ленты          : [нет]
 ----------------------------------------
 Флаги ФП                  : 05h, 5
 ----------------------------------------
 24 часа в ФП кончились           : [нет]
 Смена в ФП открыта               : [нет]
 Последняя запись в ФП повреждена : [нет]
 Батарея ФП заряжена более 80 %   : [нет]
 Переполнение ФП                  : [нет]
 ФП2 есть                         : [нет]
 ФП1 есть                         : [нет]
 ----------------------------------------
 Режим АСПД                       : [нет]
 Блокировка ККТ по неверному паролю НИ: [нет]
 Повреждены 3 или более записей   : [нет]
 Повреждена запись фискализации   : [нет]
 Тип последней записи ФП   : Фиск./активиз. ЭКЛЗ
 ----------------------------------------
Статус СКНО: 0005h
Занят: [да]
СКЗИ: [нет]
Соединение с сервером: [да]
Запрет обслуживания по окончанию сертификата СКЗИ: [нет]
Запрет обслуживания по не переданным суточным (сменным) отчетам (Z-отчетам): [нет]
Запрет обслуживания по переполнению памяти СКНО: [нет]
Идентификация прошла успешно: [нет]
Смена открыта: [нет]
Не завершена процедура по переданному документу: [нет]
Наличие в памяти СКНО не переданных документов: [нет]
Превышен максимальный размер электронного кассового документа: [нет]
СКНО исправно: [нет])");
    // Compared as std::string so a failure prints both texts as readable UTF-8.
    EXPECT_EQ(Join(LongStatusReport(d, caps)).toStdString(), expected.toStdString());
}

TEST_F(ReportTest, LongStatusWithAFiscalStorageHasNoFiscalMemoryOrJournalLines)
{
    vontel::Vontel d;
    FillStatus(d);
    TStatusCaps caps;
    // With FN set, the fiscal memory, EKLZ, fiscalization count and SKNO lines all drop out,
    // checked by the fragments below.
    caps.FN = true;
    caps.RedaRura = true;
    const QString text = Join(LongStatusReport(d, caps));
    for (const char* absent : {"ФП", "ЭКЛЗ", "фискализаций", "Повреждены 3", "СКНО"}) {
        // Names the fragment in the failure message, since all the fragments share one EXPECT.
        SCOPED_TRACE(absent);
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << text.toStdString();
    }
    // The ASPD lines that do not depend on the fiscal memory stay.
    EXPECT_TRUE(text.contains(QString::fromUtf8(" Режим АСПД                       : [нет]")));
    // The last ASPD line is followed by the closing separator, which ends the text with no newline
    // after it.
    EXPECT_TRUE(text.endsWith(QString::fromUtf8("[нет]\n ----------------------------------------")));
}

TEST_F(ReportTest, ShortStatus)
{
    vontel::Vontel d;
    FillStatus(d);
    d.setQuantityOfOperations(3);
    // With the Russian locale 3.05 prints as "3,05" and 24 as "24,00", always with two decimals.
    d.setBatteryVoltage(3.05);
    d.setPowerSourceVoltage(24);
    d.setLastPrintResult(2);
    TStatusCaps caps;
    caps.FN = true;
    // Only with this cap does the "Результат последней печати" line appear.
    caps.LastPrintResult = true;
    const QStringList lines = ShortStatusReport(d, caps);
    const QStringList head = {
        QString(),
        QString::fromUtf8(" ----------------------------------------"),
        QString::fromUtf8(" Краткий запрос состояния:"),
        QString::fromUtf8(" ----------------------------------------"),
        QString::fromUtf8(" Режим: "),
        QString::fromUtf8(" 4, Закрытая смена"),
        QString::fromUtf8(" ----------------------------------------"),
        QString::fromUtf8(" Подрежим                  : 0, Бумага есть"),
        QString::fromUtf8(" Статус режима             : 0"),
        QString::fromUtf8(" Количество операций в чеке: 3"),
        QString::fromUtf8(" Напряжение батареи, В     : 3,05"),
        QString::fromUtf8(" Напряжение источника, В   : 24,00"),
        QString::fromUtf8(" Результат последней печати: 2"),
        QString::fromUtf8(" ----------------------------------------"),
        QString::fromUtf8(" ФлагиKKT                  : 0005h, 5"),
    };
    // Asserted first so that mid() below never compares a list shorter than the head.
    ASSERT_GE(lines.size(), head.size());
    EXPECT_EQ(Join(lines.mid(0, head.size())).toStdString(), Join(head).toStdString());
    // Fourteen flags with a storage (no journal lines), then the closing separator.
    EXPECT_EQ(lines.size(), head.size() + 1 + 14 + 1);
    EXPECT_EQ(lines.back(), QString::fromUtf8(" ----------------------------------------"));
}

TEST_F(ReportTest, DeviceMetricsModelParametersErrorsVersionAndSerial)
{
    vontel::Vontel d;
    d.setUCodePage(2);
    d.setUCodePageText(FromUtf8("Русский"));
    d.setUDescription(FromUtf8("ККТ-Ф"));
    d.setUMajorProtocolVersion(1);
    d.setUMinorProtocolVersion(2);
    d.setUMajorType(0);
    d.setUMinorType(4);
    d.setUModel(16);
    // mid(4) skips the first four lines, the report's heading, and compares only the value lines.
    EXPECT_EQ(Join(DeviceMetricsReport(d).mid(4)).toStdString(),
              " Кодовая страница    : 2, Русский\n"
              " Описание устройства : ККТ-Ф\n"
              " Версия протокола    : 1\n"
              " Подверсия протокола : 2\n"
              " Тип устройства      : 0\n"
              " Подтип устройства   : 4\n"
              " Модель устройства   : 16");
    EXPECT_EQ(Join(ModelParamsHeader()).toStdString(),
              "\n ----------------------------------------\n Параметры Модели:\n ----------------------------------------");
    // The number is right-aligned in five places and the name padded so that the colons of both
    // lines line up; a Boolean prints as [да], an Integer as its number.
    EXPECT_EQ(ModelParamLine(71, FromUtf8("Фискальный накопитель"), vontel::Value{true}).toStdString(),
              "   71. Фискальный накопитель                 : [да]");
    EXPECT_EQ(ModelParamLine(72, FromUtf8("Номер таблицы ФН"), vontel::Value{vontel::Integer{18}}).toStdString(),
              "   72. Номер таблицы ФН                      : 18");
    // The code prints as two uppercase hex digits with no "0x", after one space.
    EXPECT_EQ(ErrorLine(0x4F, FromUtf8("Неверный пароль")).toStdString(), " 4F: Неверный пароль");
    EXPECT_EQ(ErrorListHeader().at(2).toStdString(), " Описания ошибок");
    d.setDriverMajorVersion(1);
    d.setDriverMinorVersion(2);
    d.setDriverRelease(3);
    d.setDriverBuild(4);
    d.setDriverVersion(FromUtf8("1.2.3.4"));
    EXPECT_EQ(Join(DriverVersionReport(d).mid(2)).toStdString(),
              " Версия драйвера:\n"
              " ----------------------------------------\n"
              " Версия        : 1\n"
              " Подверсия     : 2\n"
              " Релиз         : 3\n"
              " Сборка        : 4\n"
              " Полная версия : 1.2.3.4");
    // An empty serial number prints as "не введен".
    EXPECT_EQ(SerialNumberLine({}).toStdString(), " Заводской номер           : не введен");
}

TEST_F(ReportTest, PresenterSensors)
{
    vontel::Vontel d;
    d.setPresenterIn(true);
    // Lines without a leading space, the input sensor first and then the output one.
    EXPECT_EQ(Join(PresenterReport(d)).toStdString(),
              "Бумага на входе в накопитель [да]\nБумага на выходе из накопителя [нет]");
}

TEST_F(ReportTest, StatusByteText)
{
    // Decimal, then "0x" with uppercase hex without padding and a trailing "h": 18 gives 0x12h,
    // 255 gives 0xFFh, and 0 gives 0x0h in the long IBM report.
    EXPECT_EQ(StatusByteText(1, 18).toStdString(), "Байт состояния 1: 18 = 0x12h");
    EXPECT_EQ(StatusByteText(8, 255).toStdString(), "Байт состояния 8: 255 = 0xFFh");
}

TEST_F(ReportTest, LongIBMReport)
{
    vontel::Vontel d;
    d.setOperatorNumber(30);
    d.setDate(vontel::DateFromParts(2025, 6, 30));
    d.setTime(vontel::Date{vontel::DateFromParts(1899, 12, 30, 9, 7, 0).value});
    d.setSessionNumber(42);
    d.setIBMDocumentNumber(100);
    d.setIBMLastSaleReceiptNumber(10);
    d.setIBMLastBuyReceiptNumber(1);
    d.setIBMLastReturnSaleReceiptNumber(2);
    d.setIBMLastReturnBuyReceiptNumber(0);
    d.setIBMSessionDay(5);
    // 0x10C has low byte 0x0C = 12, which shows as the month in "05.12.25".
    d.setIBMSessionMonth(0x10C); // only the low byte counts
    d.setIBMSessionYear(25);
    d.setIBMSessionHour(8);
    d.setIBMSessionMin(0);
    d.setIBMSessionSec(59);
    d.setIBMStatusByte1(18);
    d.setIBMStatusByte6(7);
    // 0x0A sets bits 1 and 3, giving [x] for "Фискализирована" and "Смена открыта"; the value
    // prints in decimal as "Флаги: 10".
    d.setIBMFlags(0x0A);
    // The cash amount is passed as text and printed as given, with a dot despite the Russian
    // locale.
    const QStringList lines = LongIBMReport(d, QStringLiteral("1500.00"));
    const QString head = QString::fromUtf8(R"(30         Номер оператора
30.06.2025 Текущая дата
09:07:00   Текущее время
42         Последняя закрытая смена
100        Номер документа
10         Количество чеков продаж
1          Количество чеков покупок
2          Количество чеков возврата продаж
0          Количество чеков возврата покупок
05.12.25   Дата начала открытой смены
08:00:59   Время начала открытой смены
1500.00    Наличные в кассе
-------------------------------------
Байт состояния 1: 18 = 0x12h
Байт состояния 2: 0 = 0x0h
Байт состояния 3: 0 = 0x0h
Байт состояния 4: 0 = 0x0h
Байт состояния 5: 0 = 0x0h
Байт состояния 6: 7 = 0x7h
Байт состояния 7: 0 = 0x0h
Байт состояния 8: 0 = 0x0h
-------------------------------------
Флаги: 10
[ ] Сериализована
[x] Фискализирована
[ ] Активизирована
[x] Смена открыта
[ ] 24 часа кончились
-------------------------------------
Байт состояния 1: 18 = 0x12h
1.0 [ ] Command complete
1.1 [x] Cash receipt right home position
1.2 [ ] Left home position
1.3 [ ] Document right home position
1.4 [x] Reserved. Always 0
1.5 [ ] Ribbon cover open
1.6 [ ] Cash receipt print error
1.7 [ ] Command reject
-------------------------------------
Байт состояния 2: 0 = 0x0h)");
    // Up to byte 2's header: 12 value lines, the byte summary, the five flags and all of byte 1's
    // bit lines.
    EXPECT_EQ(Join(lines.mid(0, 40)).toStdString(), head.toStdString());
    // Byte 4 has no bit lines, byte 6 the line-count note; a separator closes the list.
    const int byte4 = static_cast<int>(lines.indexOf(QString::fromUtf8("Байт состояния 4: 0 = 0x0h"), 30));
    EXPECT_EQ(lines.at(byte4 + 1), QString(37, u'-'));
    const int byte6 = static_cast<int>(lines.indexOf(QString::fromUtf8("Байт состояния 6: 7 = 0x7h"), 30));
    EXPECT_EQ(lines.at(byte6 + 1).toStdString(), "    Contains the current line count");
    EXPECT_EQ(lines.back(), QString(37, u'-'));
    // 12 values + separator, eight byte summaries and separator (10) + "Флаги" and five flags (6)
    // + header and separator for each of eight bytes + eight bit lines for six bytes + byte 6's
    // note + the separator above the detail list = 94.
    EXPECT_EQ(lines.size(), 12 + 10 + 6 + 8 * 2 + 6 * 8 + 1 + 1);
}

TEST_F(ReportTest, ShortIBMReport)
{
    vontel::Vontel d;
    d.setOperatorNumber(1);
    d.setIBMFlags(1);
    const QStringList lines = ShortIBMReport(d);
    EXPECT_EQ(lines.at(0).toStdString(), "Номер оператора: 1");
    EXPECT_EQ(lines.at(11).toStdString(), "Флаги: 1");
    // With flags 1, bit 0 comes out as the first flag line, marked [x].
    EXPECT_EQ(lines.at(12).toStdString(), "[x] Буфер печати пуст");
    // The same byte detail as the long report, after one operator line, ten further lines, and the
    // flags line with its flag: 79 lines.
    EXPECT_EQ(lines.size(), 1 + 10 + 2 + 8 * 2 + 6 * 8 + 1 + 1);
}

} // namespace
} // namespace quorbin
