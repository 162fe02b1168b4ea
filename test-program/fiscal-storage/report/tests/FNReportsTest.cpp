// The fiscal-storage reports without a window: the bit blocks and value texts as tables, golden
// texts of the status report and of a registration result.
#include "FNReports.h"
#include "SaveFile.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace quorbin {
namespace {

// Joins the lines with newlines so that a whole report compares against one golden string.
std::string Join(const QStringList& lines)
{
    return lines.join(u'\n').toStdString();
}

// Russian formats, as on the operator's computer.
class FNReportTest : public ::testing::Test {
protected:
    // Russian formats give the dd.MM.yyyy dates and the decimal comma the golden texts expect;
    // TearDown restores the C locale so that no later test inherits the Russian default.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(FNReportTest, StatusReport)
{
    TFNStatus s;
    s.LifeState = 3;
    s.CurrentDocument = 0;
    s.DocumentData = 1;
    // 7 is neither 0 nor 1, so the session line takes the unknown-value text.
    s.SessionState = 7;
    // 10 checks the upper-case hex, "0Ah, 10".
    s.WarningFlags = 10;
    s.Date = vontel::DateFromParts(2026, 12, 13);
    // Day zero of the date scale, so the value holds only the time-of-day fraction that
    // FNDateTimeText adds to the date.
    s.Time = vontel::Date{vontel::DateFromParts(1899, 12, 30, 14, 5, 9).value};
    s.SerialNumber = QStringLiteral("9999078900012345");
    // All 32 bits set: stored as -1 and expected back as 4294967295.
    s.DocumentNumber = static_cast<std::int32_t>(0xFFFFFFFF);
    EXPECT_EQ(Join(FNStatusReport(s)),
              " ----------------------------------------\n"
              " Состояние фазы жизни    : 03h, 3\n"
              " ----------------------------------------\n"
              "   Проведена настройка ФН: [да]\n"
              "   Открыт фискальный режим: [да]\n"
              "   Закрыт фискальный режим: [нет]\n"
              "   Закончена передача фискальных данных в ОФД: [нет]\n"
              " ----------------------------------------\n"
              " Текущий документ        : 00h, Нет открытого документа\n"
              " Данные документа        : 01h, Получены данные документа\n"
              " Состояние смены         : 07h, Неизвестное значение\n"
              " Флаги предупреждения    : 0Ah, 10\n"
              " Дата и время ФН         : 13.12.2026 14:05:09\n"
              " Номер ФН                : 9999078900012345\n"
              " Номер последнего ФД     : 4294967295");
    // Index 12 is the date line (separator, life state, separator, four bits, separator, then four
    // lines); under the C locale the same status prints it as "13 Dec 2026", so the date text
    // follows the default locale at the time of the call.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(FNStatusReport(s)[12].toStdString(), " Дата и время ФН         : 13 Dec 2026 14:05:09");
}

TEST_F(FNReportTest, RegistrationResultReport)
{
    TFNRegistrationResult r;
    r.INN = QStringLiteral("7700000000");
    r.INNOFD = QStringLiteral("7704211201");
    r.KKTRegistrationNumber = QStringLiteral("0000000001043105");
    // Bits 0 and 5, shown in the header as the decimal 33.
    r.TaxType = 0b100001; // ОСН, Патент
    // Bit 2 alone, the automatic mode.
    r.WorkMode = 0b000100;
    // Bits 0 and 6, value 65; only the full block reaches bit 6.
    r.WorkModeEx = 0b1000001;
    r.Date = vontel::DateFromParts(2026, 1, 2);
    r.Time = vontel::Date{vontel::DateFromParts(1899, 12, 30, 9, 8, 7).value};
    r.RegistrationReasonCode = 2;
    // Bits 0 and 31: the header prints 2147483649 unsigned, and only those two reasons get lines.
    r.RegistrationReasonCodeEx = static_cast<std::int32_t>(0x80000001u);
    r.DocumentNumber = 12;
    // Above the int32 range, so the cast stores a negative value and the report must print it back
    // as 3000000000.
    r.FiscalSign = static_cast<std::int32_t>(3000000000u);
    EXPECT_EQ(Join(FNRegistrationResultReport(QString::fromUtf8("Запрос итогов фискализации ФН"), r)),
              " Запрос итогов фискализации ФН\n"
              " ----------------------------------------\n"
              " ИНН                     : 7700000000\n"
              " ИНН ОФД                 : 7704211201\n"
              " Рег. номер ККТ          : 0000000001043105\n"
              " Код сист. налогообложения: 33\n"
              "   ОСН                                   : [да]\n"
              "   УСН доход                             : [нет]\n"
              "   УСН доход минус расход                : [нет]\n"
              "   ЕНВД                                  : [нет]\n"
              "   ЕСХН                                  : [нет]\n"
              "   Патент                                : [да]\n"
              " Режим работы            : 4\n"
              "   Шифрование                            : [нет]\n"
              "   Автономный режим                      : [нет]\n"
              "   Автоматический режим                  : [да]\n"
              "   Применение в сфере услуг              : [нет]\n"
              "   Режим БСО                             : [нет]\n"
              "   Применение в Интернет                 : [нет]\n"
              " Расширенные признаки работы ККТ: 65\n"
              "   Продажа подакцизного товара           : [да]\n"
              "   Признак проведения азартных игр       : [нет]\n"
              "   Признак проведения лотереи            : [нет]\n"
              "   Признак установки принтера в автомате : [нет]\n"
              "   Признак торговли маркиров. товарами (1.2): [нет]\n"
              "   Признак ломбардной деятельности (1.2) : [нет]\n"
              "   Признак страховой деятельности (1.1)  : [да]\n"
              " Дата                    : 02.01.2026\n"
              " Время                   : 09:08:07\n"
              " Код причины перерегистрации: 2, Замена ОФД\n"
              " Код причины изменения сведений о ККТ: 2147483649\n"
              "   Замена фискального накопителя         : [да]\n"
              "   Иные причины                          : [да]\n"
              " Номер ФД                : 12\n"
              " Фискальный признак      : 3000000000");
}

TEST_F(FNReportTest, ValueTexts)
{
    struct Case {
        QString got;
        const char* want;
    };
    // HexAndNumber keeps every digit beyond two (1ABh), and RegistrationReasonText gives an empty
    // text for 0 but the unknown text for 7 and -1.
    const Case cases[] = {
        {HexAndNumber(3), "03h, 3"},
        {HexAndNumber(255), "FFh, 255"},
        {HexAndNumber(0x1AB), "1ABh, 427"},
        {RegistrationReasonText(7), "7, Неизвестный код"},
        {RegistrationReasonText(0), "0, "},
        {RegistrationReasonText(4), "4, Изменение настроек ККТ"},
        {RegistrationReasonText(-1), "-1, Неизвестный код"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got.toStdString(), c.want);
}

// Each row of the document table: the lines after the type and ticket lines.
TEST_F(FNReportTest, DocumentReportByType)
{
    // One document serves every case and only DocumentType changes, so the line counts catch a
    // type that prints fields it should not.
    TFNDocument d;
    d.OFDTicketReceived = true;
    d.Date = vontel::DateFromParts(2026, 3, 4);
    d.Time = vontel::Date{vontel::DateFromParts(1899, 12, 30, 10, 0, 0).value};
    d.Date2 = vontel::DateFromParts(2026, 3, 1);
    d.DocumentNumber = 5;
    // -1 exercises the unsigned fiscal-sign line, 4294967295 in the head.
    d.FiscalSign = -1;
    d.INN = QStringLiteral("7700000000");
    d.INNOFD = QStringLiteral("7704211201");
    d.KKTRegistrationNumber = QStringLiteral("0000000001043105");
    d.WorkMode = 2;
    d.SessionNumber = 9;
    d.OperationType = 1;
    // The test expects this currency value to print as "123,45".
    d.Summ1 = 1234500; // 123.45
    d.DocumentCount = 3;
    d.RegistrationReasonCode = 4;
    // Bit 21 alone (2097152), so type 11 gets the block header and one reason line.
    d.RegistrationReasonCodeEx = 1 << 21;
    const std::string head = " Дата                    : 04.03.2026 10:00:00\n"
                             " Номер ФД                : 5\n"
                             " Фискальный признак      : 4294967295\n";
    struct Case {
        int type;
        const char* typeText;
        std::vector<std::string> contains; // after the common head, in order
        int lines;
    };
    // Each count is type and ticket (2) plus the common head (3), then per type. Types 1 and 11
    // add three value lines, the tax and work-mode blocks of 7 lines each and the short extended
    // block of 5. Type 11 also adds the reason code and a 2-line reason block.
    const Case cases[] = {
        {1, "Отчет о регистрации", {" ИНН ОФД                 : 7704211201", "   Автономный режим                      : [да]",
                                    " Расширенные признаки работы ККТ: 0"}, 2 + 3 + 3 + 7 + 7 + 5},
        {2, "Отчет об открытии смены", {" Номер смены             : 9"}, 2 + 3 + 1},
        {5, "Отчет о закрытии смены", {" Номер смены             : 9"}, 2 + 3 + 1},
        {3, "Кассовый чек", {" Тип операции            : 1", " Сумма операции          : 123,45"}, 2 + 3 + 2},
        {31, "Кассовый чек коррекции", {" Сумма операции          : 123,45"}, 2 + 3 + 2},
        {6, "Отчет о закрытии фискального накопителя", {" Рег. номер ККТ          : 0000000001043105"}, 2 + 3 + 2},
        {11, "Отчет об изменении параметров регистрации",
         {" Код причины перерегистрации: 4", " Код причины изменения сведений о ККТ: 2097152",
          "   Изменение версии ФФД                  : [да]"},
         2 + 3 + 3 + 7 + 7 + 5 + 1 + 2},
        {21, "Отчет о текущем состоянии расчетов",
         {" Кол-во неподтвержд. документов: 3", " Дата 1-го неподтвержд. документа: 01.03.2026 00:00:00"}, 2 + 3 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        d.DocumentType = c.type;
        const QStringList lines = FNDocumentReport(d);
        const std::string text = Join(lines);
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines[0].toStdString(), " Тип фиск. документа     : " + std::to_string(c.type) + ", " + c.typeText);
        EXPECT_EQ(lines[1].toStdString(), " Получена ли квитанция из ОФД: [да]");
        EXPECT_NE(text.find(head), std::string::npos);
        std::size_t at = text.find(head);
        // Each expected line is searched from where the previous one was found, so the lines must
        // appear after the head in the given order.
        for (const std::string& line : c.contains) {
            const std::size_t found = text.find(line, at);
            EXPECT_NE(found, std::string::npos) << line;
            at = found;
        }
    }
}

// A type outside the table (41 named by its correction text, 99 unknown): type and ticket only.
TEST_F(FNReportTest, DocumentOfAnotherTypeShowsTypeAndTicketOnly)
{
    // A default document has no ticket, hence "[нет]".
    TFNDocument d;
    d.DocumentType = 41;
    EXPECT_EQ(Join(FNDocumentReport(d)), " Тип фиск. документа     : 41, Бланк строгой отчетности коррекции\n"
                                         " Получена ли квитанция из ОФД: [нет]");
    d.DocumentType = 99;
    // An unknown type still gets a type line, with the fallback type text.
    EXPECT_EQ(FNDocumentReport(d).first().toStdString(), " Тип фиск. документа     : 99, Неизвестный тип документа");
}

// Bit 1 of the work mode with an extended mode of 0: the four short extended lines all "no".
TEST_F(FNReportTest, WorkModeWithoutExtendedMode)
{
    TFNLines r;
    AddWorkModeBlock(r, 2);
    AddWorkModeExBlock(r, 0, false);
    const QStringList& lines = r.Lines();
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[2].toStdString(), "   Автономный режим                      : [да]");
    for (int i = 8; i < 12; ++i) EXPECT_TRUE(lines[i].endsWith(QString::fromUtf8(": [нет]"))) << i;
}

TEST_F(FNReportTest, ReasonCodeBlockShowsSetBitsOnly)
{
    struct Case {
        std::uint32_t codes;
        int lines;
        const char* first;
    };
    // All bits set yields 23 lines after the header, one per named reason; bit 22 alone yields
    // none, so it has no entry in the table.
    const Case cases[] = {
        {0, 1, " Код причины изменения сведений о ККТ: 0"},
        {0xFFFFFFFF, 1 + 23, " Код причины изменения сведений о ККТ: 4294967295"},
        {1u << 22, 1, " Код причины изменения сведений о ККТ: 4194304"}, // a bit of no reason
    };
    for (const Case& c : cases) {
        TFNLines r;
        AddReasonCodeExBlock(r, c.codes);
        EXPECT_EQ(r.Lines().size(), c.lines) << c.codes;
        EXPECT_EQ(r.Lines().first().toStdString(), c.first);
    }
}

TEST_F(FNReportTest, FreeResourcesLeaveOutAMissingMarkingArea)
{
    // -1 drops the marking line, while 0 keeps it and gives three lines.
    EXPECT_EQ(Join(FNFreeResourceReport(249000, 500, -1)),
              " Ресурс данных 5 летнего хранения: 249000 документов\n"
              " Ресурс данных 30 дневного хранения: 500 Кб");
    EXPECT_EQ(FNFreeResourceReport(1, 2, 0).size(), 3);
    EXPECT_EQ(FNFreeResourceReport(1, 2, 37).last().toStdString(),
              " Процент заполнения оласти хранения увед. о реализации маркир. товара: 37 %");
}

TEST_F(FNReportTest, OtherReports)
{
    // Software type 1 is serial, 0 debug and 2 unknown, each with its two-digit hex.
    EXPECT_EQ(Join(FNVersionReport(QStringLiteral("fn_v_2.1.0"), 1)),
              " Версия ПО ФН            : fn_v_2.1.0\n Тип ПО ФН               : 01h, Серийная версия");
    EXPECT_EQ(FNVersionReport(QString(), 0).last().toStdString(), " Тип ПО ФН               : 00h, Отладочная версия");
    EXPECT_EQ(FNVersionReport(QString(), 2).last().toStdString(), " Тип ПО ФН               : 02h, Неизвестное значение");
    // -2 and -1 print unsigned, and Date{0.5} is half a day, hence 12:00:00.
    EXPECT_EQ(Join(FNCalculationReport(7, -2, -1, vontel::DateFromParts(2026, 5, 6), vontel::Date{0.5})),
              " Номер ФД                : 7\n"
              " Фискальный признак      : 4294967294\n"
              " Кол-во неподтвержденных документов: 4294967295\n"
              " Дата первого неподтвержденного документа: 06.05.2026 12:00:00");
}

TEST_F(FNReportTest, MemoFileIsWindows1251WithCrLf)
{
    // Pins the exact bytes of a saved memo: the text encoding and a line ending after every line,
    // the empty one included.
    EXPECT_EQ(common::AnsiTextBytes({QString::fromUtf8(" Да"), QString()}), QByteArray("\x20\xC4\xE0\r\n\r\n"));
}

} // namespace
} // namespace quorbin
