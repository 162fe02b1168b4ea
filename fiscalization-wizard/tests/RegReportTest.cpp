/*
 * Checks the registration report text. PrintRegReport writes a TRegParams into a TSlip: the
 * preview slip pads each label to one column, and the report slip of a given width right-aligns
 * values and wraps long ones. Golden strings fix the exact output for a first registration and for
 * a re-registration. Other tests fix which reason blocks appear for each kind of run and how
 * not-chosen values print. The extended reason lines, the width formula, the code names and what
 * ClearRegParams keeps are covered too.
 */
#include "QtPrinters.h"
#include "RegReport.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace pellingo {
namespace {

// The literals are UTF-8, so Cyrillic text goes through fromUtf8.
QString U(const char* text) { return QString::fromUtf8(text); }

// A first registration as the registration page previews it.
TRegParams FirstRegistration()
{
    TRegParams p;
    p.FirstTime = true;
    p.RNM = "0000000001043105";
    p.KKTSerial = "00000000012345";
    p.FNSerial = "9999078900001234";
    p.User = U("ООО Ромашка");
    p.INN = "7700000000";
    p.Cashier = U("Иванов");
    p.Address = U("г. Москва, ул. Ленина, 1");
    p.PayPlace = U("Магазин");
    p.SenderEmail = "kkt@example.ru";
    p.TaxOfficeURL = "www.nalog.gov.ru";
    p.FFD = 2;
    p.OFDName = U("ОФД Один");
    p.OFDINN = "7704211201";
    // Tax bits 0 and 1 print as two systems, and work-mode bit 2 prints the automatic mode
    // followed by the automat number line. Extended bit 0 prints excise goods and Agent 0 prints
    // "Нет". A first registration prints no reason blocks, although reasons are set here.
    p.TaxSystem = 0b11;
    p.WorkMode = 0b100;
    p.AutomatNumber = "A-17";
    p.WorkModeEx = 0b1;
    p.Agent = 0;
    p.ReasonCode = 4;
    p.ReasonCodesEx = 0xFFFFFFFF;
    return p;
}

// A re-registration (new OFD) as read back after the run.
TRegParams ReRegistration()
{
    TRegParams p;
    // Date, document number and fiscal sign appear only in the full report's header.
    p.DateTime = QDateTime(QDate(2024, 5, 1), QTime(10, 5, 9));
    p.DocNumber = 12;
    p.FiscalSign = "1234567890";
    p.RNM = "0000000001043105";
    p.KKTSerial = "00000000012345";
    p.FNSerial = "9999078900001234";
    p.User = U("ИП Петров");
    p.INN = "500100732259";
    p.Cashier = U("Сидорова");
    p.CashierINN = "500100732259";
    p.Address = U("г. Тверь, пр-т Победы, д. 7");
    p.PayPlace = U("Киоск");
    p.SenderEmail = "a@b.ru";
    p.TaxOfficeURL = "nalog.ru";
    p.FFD = 4;
    p.ReasonCode = 2;
    p.ReasonCodesEx = (1u << 1) | (1u << 21) | (1u << 31) | (1u << 25);
    p.OFDName = U("ОФД Два");
    p.OFDINN = "7704211201";
    p.OFDUrl = "ofd.example.ru";
    // Tax bit 5 and work-mode bits 0 and 5 print encryption and an unbracketed Internet line.
    // Extended bits 4 and 6 print the marked-goods and insurance lines, and agent bits 2 and 6
    // print two agent lines.
    p.TaxSystem = 0b100000;
    p.WorkMode = 0b100001;
    p.WorkModeEx = 0b1010000;
    p.Agent = 0b1000100;
    return p;
}

TEST(RegReport, PreviewGoldenText)
{
    TSlip slip = MakePreviewSlip();
    PrintRegReport(slip, FirstRegistration(), false);
    // Each preview label is padded to 24 characters before ": ". FFD 2 prints as "ФФД 1.05".
    const char* golden = R"(РНМ ККТ                 : 0000000001043105
ЗН ККТ                  : 00000000012345
ЗН ФН                   : 9999078900001234
Пользователь            : ООО Ромашка
ИНН пользователя        : 7700000000
Кассир                  : Иванов
Адрес расчета           : г. Москва, ул. Ленина, 1
Место расчета           : Магазин
E-mail отправит.        : kkt@example.ru
Сайт налог. органа      : www.nalog.gov.ru
Версия ФФД              : ФФД 1.05
Имя ОФД                 : ОФД Один
ИНН ОФД                 : 7704211201
Системы налогообложения
 [ОСН]
 [УСН доход]
Режим работы
 [Автоматический режим]
 Номер автомата         : A-17
 [Продажа подакцизного товара]
Признак агента
 Нет)";
    EXPECT_EQ(slip.Text(), U(golden));
}

TEST(RegReport, FullReportGoldenText)
{
    // The date in the operators' Russian locale, whatever the test runs under.
    struct LocaleGuard {
        // Restores the system locale when the test ends, so the Russian default does not leak into
        // later tests.
        ~LocaleGuard() { QLocale::setDefault(QLocale::system()); }
    } guard;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // At 32 characters each label and value fill the line; "Номер ФД:" is 9 characters, followed
    // by 21 blanks and "12". A value that does not fit, like the address, wraps onto the next
    // line.
    TSlip slip = MakeReportSlip(32);
    PrintRegReport(slip, ReRegistration(), true);
    // Bit 25 names no reason and prints nothing.
    const char* golden = R"(      ОТЧЕТ О РЕГИСТРАЦИИ
Дата, Время: 01.05.2024 10:05:09
Номер ФД:                     12
ФПД:                  1234567890
РНМ ККТ:        0000000001043105
ЗН ККТ:           00000000012345
ЗН ФН:          9999078900001234
Пользователь:          ИП Петров
ИНН пользователя:   500100732259
Кассир:                 Сидорова
ИНН кассира:        500100732259
Адрес расчета: г. Тверь, пр-т
Победы, д. 7
Место расчета:             Киоск
E-mail отправит.:         a@b.ru
Сайт налог. органа:     nalog.ru
Версия ФФД:              ФФД 1.2
Причина перерегистр.: Замена ОФД
Расширенные коды причин
изменения сведений о ККТ:
  1 [Замена оператора фискальных
данных]
  21 [Изменение версии ФФД]
  31 [Иные причины]
Имя ОФД:                 ОФД Два
ИНН ОФД:              7704211201
Сайт ОФД:         ofd.example.ru
Системы налогообложения
 [ПСН]
Режим работы
 [Шифрование]
 Примен. в Интернет
 [Торговля маркированными
товарами]
 [Страховая деятельность]
Признак агента
 [Плат. агент]
 [Агент])";
    EXPECT_EQ(slip.Text(), U(golden));

    // The date and time as the user's locale writes them, as every date the wizard shows.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    slip.Clear();
    PrintRegReport(slip, ReRegistration(), true);
    // Only the date line changes, to the US short date and the 12-hour time.
    EXPECT_EQ(slip.Lines().at(1), U("Дата, Время:  5/1/24 10:05:09 AM"));
}

// Which optional blocks a report holds, by kind of run and format version.
TEST(RegReport, ReasonBlocksByKindOfRun)
{
    struct Case {
        const char* name;
        bool firstTime;
        bool newFN;
        int ffd;
        bool reasonLine;
        bool extendedCodes;
    };
    // The reason line appears only on a re-registration without a new fiscal storage. The extended
    // codes appear on any non-first run at FFD 3 or above.
    const Case cases[] = {
        {"first registration", true, false, 4, false, false},
        {"re-registration, FFD 1.05", false, false, 2, true, false},
        {"re-registration, FFD 1.1", false, false, 3, true, true},
        {"new fiscal storage, FFD 1.1", false, true, 3, false, true},
        {"new fiscal storage, FFD 1.05", false, true, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRegParams p = FirstRegistration();
        p.FirstTime = c.firstTime;
        p.NewFN = c.newFN;
        p.FFD = c.ffd;
        TSlip slip = MakeReportSlip(48);
        PrintRegReport(slip, p, true);
        const QString text = slip.Text();
        EXPECT_EQ(text.contains(U("Причина перерегистр.:")), c.reasonLine);
        EXPECT_EQ(text.contains(U("Расширенные коды причин")), c.extendedCodes);
    }
}

TEST(RegReport, AgentAndChoicesLeftOpen)
{
    TRegParams p = FirstRegistration();
    TSlip slip = MakeReportSlip(48);
    PrintRegReport(slip, p, false);
    EXPECT_TRUE(slip.Text().endsWith(U("Признак агента\n Нет")));

    // Not chosen (255) sets every bit: each known bit's line appears once.
    ClearRegParams(p);
    // Cleared parameters leave no cashier INN and no OFD site, so those lines are omitted.
    slip.Clear();
    PrintRegReport(slip, p, false);
    EXPECT_TRUE(slip.Text().contains(U(" [ПСН]\nРежим работы\n [Шифрование]")));
    EXPECT_TRUE(slip.Text().endsWith(U(" [Комиссионер]\n [Агент]")));
    EXPECT_FALSE(slip.Text().contains(U("ИНН кассира:"))) << "no cashier INN, no line";
    EXPECT_FALSE(slip.Text().contains(U("Сайт ОФД:"))) << "no OFD site, no line";
}

TEST(RegReport, ReasonCodesExInBitOrder)
{
    // At a width of 200 no line wraps. Codes print in ascending bit order whatever order the mask
    // was built in.
    TSlip slip(200);
    PrintReasonCodesEx(slip, (1u << 31) | (1u << 0) | (1u << 12));
    EXPECT_EQ(slip.Lines(),
              (QStringList{U("Расширенные коды причин изменения сведений о ККТ:"), U("  0 [Замена фискального накопителя]"),
                           U("  12 [Перевод ККТ из режима, позволяющего формировать БСО, в режим, не позволяющий "
                             "формировать БСО]"),
                           U("  31 [Иные причины]")}));
}

TEST(RegReport, CharsPerLine)
{
    struct Case {
        int printWidth;
        int charWidth;
        int chars;
    };
    // Characters per line are print width divided by character width: 576/12 = 48 and 384/10 = 38,
    // rounded down. A zero character width, a zero print width or 11/12 = 0 all fall back to 40.
    const Case cases[] = {{576, 12, 48}, {384, 10, 38}, {576, 0, 40}, {11, 12, 40}, {0, 12, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.printWidth << " / " << c.charWidth);
        EXPECT_EQ(CharsPerLine(c.printWidth, c.charWidth), c.chars);
    }
}

TEST(RegReport, CodeNames)
{
    // Codes 0 and 255 have no name. Format values 0 and 3 are named, and 5 and -1 give an empty
    // string.
    EXPECT_EQ(ReasonCodeName(1), U("Замена ФН"));
    EXPECT_EQ(ReasonCodeName(4), U("Изменение настроек ККТ"));
    EXPECT_EQ(ReasonCodeName(0), QString());
    EXPECT_EQ(ReasonCodeName(255), QString());
    EXPECT_EQ(FFDVersionName(0), U("ФФД 1.0 beta"));
    EXPECT_EQ(FFDVersionName(3), U("ФФД 1.1"));
    EXPECT_EQ(FFDVersionName(5), QString());
    EXPECT_EQ(FFDVersionName(-1), QString());
}

TEST(RegParams, ClearKeepsFlagsAndTheDocument)
{
    TRegParams p = ReRegistration();
    p.FirstTime = true;
    p.OFDEnabled = true;
    p.OFDServer = "ofd";
    p.OFDPort = 7777;
    p.Q7FactoryCode = "Q";
    // Only FirstTime, OFDEnabled, Q7FactoryCode, both serials, the date, the document number and
    // the fiscal sign survive. The OFD server and port, the INN, the RNM and the reasons are all
    // reset to their defaults.
    ClearRegParams(p);
    TRegParams expected;
    expected.FirstTime = true;
    expected.OFDEnabled = true;
    expected.Q7FactoryCode = "Q";
    const TRegParams read = ReRegistration();
    expected.FNSerial = read.FNSerial;
    expected.KKTSerial = read.KKTSerial;
    expected.DateTime = read.DateTime;
    expected.DocNumber = read.DocNumber;
    expected.FiscalSign = read.FiscalSign;
    EXPECT_NE(read.ReasonCodesEx, 0u);
    EXPECT_TRUE(p == expected) << "the extended reason codes go with the reason code";
}

} // namespace
} // namespace pellingo
