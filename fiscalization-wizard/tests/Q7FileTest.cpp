/*
 * Tests of the Q7 files exchanged with the chain. Its registration file, in UTF-8, UTF-16 or
 * CP1251 with either line end, is parsed into TRegParams. The KKT-parameter, archive-close and
 * registration reports are written in CP1251 with CR LF, and file names are built without path
 * separators. Loading refuses missing, oversized, device and pipe files. The extended work mode is
 * built from the signs, and the WorkSteps helpers for time differences and serial entry are
 * checked too. ChainFile gives a full baseline whose lines the tests replace by index: 0 for the
 * user, 4 for the tax code and 25 for the port.
 */
#include "Q7Defaults.h"
#include "Q7File.h"
#include "QtPrinters.h"
#include "WorkSteps.h"

#include <Cp1251.h>
#include <EError.h>
#include <QtText.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pellingo {
namespace {

// The chain's file with every attribute; a test replaces single lines.
QStringList ChainFile()
{
    return {"наименование пользователя: ООО Ромашка", "Адрес: Москва, ул. Ленина, 1", "ИНН пользователя: 7704211201",
            "рег. номер ККТ: 0000000001012345", "системы налогообложения: 1", "Признак банковского агента: 1",
            "Признак банковского субагента: 0", "признак платежного агента: 0", "Признак платежного субагента: 1",
            "автономный режим: 0", "признак АС БСО: 1", "признак шифрования: 1", "автоматический режим: 0",
            "признак услуги: 0", "признак расчетов в интернете: 0", "признак лотереи: 1",
            "признак развозной торговли: 0", "признак продажи подакцизных товаров: 1", "признак проведения игр: 0",
            "признак платежный терминал: 0", "признак установки принтера в автомате: 0", "место расчетов: Магазин 5",
            "наименование ОФД: ОФД Лорвик", "ИНН ОФД: 1234567894", "Сервер ОФД: host:7777", "Порт: 7777"};
}

// Returns the parse error's text, or "" when parsing succeeds; params keeps whatever was filled
// before a failure.
std::string Error(const QStringList& lines, TRegParams& params)
{
    try {
        ParseQ7RegParams(lines, params);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(Q7Reader, ReadsEveryAttribute)
{
    TRegParams p;
    ASSERT_EQ(Error(ChainFile(), p), "");
    EXPECT_EQ(p.User, "ООО Ромашка");
    EXPECT_EQ(p.RNM, "0000000001012345");
    // Tax code 1 becomes bit 1, that is 0b10.
    EXPECT_EQ(p.TaxSystem, 0b10) << "the code as a single bit";
    // 0b1001 comes from the bank-agent line (bit 0) and the payment-subagent line (bit 3), the two
    // agent signs set to 1 in the file.
    EXPECT_EQ(p.Agent, 0b1001);
    EXPECT_EQ(p.WorkMode, 0b10001);
    EXPECT_TRUE(p.LotterySign);
    EXPECT_TRUE(p.ExciseSign);
    EXPECT_FALSE(p.GameSign);
    // The server value keeps its own colon, because only the first colon splits name from value.
    EXPECT_EQ(p.OFDServer, "host:7777") << "everything after the first colon";
    EXPECT_EQ(p.OFDPort, 7777);
    EXPECT_EQ(p.WorkModeEx, 0b0101) << "excise goods and lottery from the signs; no later kinds";
}

TEST(Q7Reader, LinesAndValues)
{
    struct Case {
        const char* name;
        int line;
        const char* text;
        std::string error;
    };
    // Names match without regard to case, but a blank before the colon stops a match. The integer
    // message has no space before the quote, and tax codes must lie in 0..5.
    const Case cases[] = {
        {"name in capitals", 0, "НАИМЕНОВАНИЕ ПОЛЬЗОВАТЕЛЯ: ООО", ""},
        {"a blank before the colon", 0, "наименование пользователя : ООО",
         "Не найден атрибут файла: наименование пользователя"},
        {"missing attribute", 25, "Прочее: 1", "Не найден атрибут файла: Порт"},
        {"bad integer", 25, "Порт: 77a", "Некорректное значение атрибута файла\"Порт\": 77a"},
        {"tax code outside 0..5", 4, "системы налогообложения: 6", "Некорректная система налогообложения: 6"},
        {"negative tax code", 4, "системы налогообложения: -1", "Некорректная система налогообложения: -1"},
    };
    for (const Case& c : cases) {
        QStringList lines = ChainFile();
        lines[c.line] = QString::fromUtf8(c.text);
        TRegParams p;
        EXPECT_EQ(Error(lines, p), c.error) << c.name;
    }
    QStringList lines = ChainFile();
    lines[25] = "Порт: x";
    TRegParams p;
    Error(lines, p);
    EXPECT_EQ(p.OFDServer, "host:7777") << "what was read before the error stays";
}

TEST(Q7Reader, EncodingsAndLineEnds)
{
    const QString text = ChainFile().join("\r\n");
    // Three inputs: UTF-8 with a BOM, UTF-16LE with a BOM built byte by byte, low byte first, and
    // CP1251 with bare LF line ends.
    const QByteArray utf8Bom = "\xEF\xBB\xBF" + text.toUtf8();
    QByteArray utf16Bom("\xFF\xFE", 2);
    for (QChar c : text) utf16Bom.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
    const QByteArray cp1251LF = common::QStringToCp1251(ChainFile().join("\n"));
    for (const QByteArray& bytes : {utf8Bom, utf16Bom, cp1251LF}) {
        TRegParams p;
        ParseQ7RegParams(Q7Lines(bytes), p);
        EXPECT_EQ(p.User, "ООО Ромашка");
        EXPECT_EQ(p.OFDPort, 7777) << "no CR left at the end of a value";
    }
}

TEST(Q7Writers, GoldenBytes)
{
    // The last field is empty, so its line ends right after the colon; the maker line is added by
    // the writer, not taken from the record.
    TQ7KKTParamsRec k{"77", "0001234", "Виртуальная ККТ Лорвик", "9999078900012345", "ФН-1", "16", ""};
    EXPECT_EQ(Q7KKTParamsText(k),
              common::QStringToCp1251(QString::fromUtf8(
                  "Параметры ФР\r\n====================================\r\nКод завода: 77\r\nзав. номер ККТ: 0001234\r\n"
                  "Модель ККТ: Виртуальная ККТ Лорвик\r\nзав. номер ФН: 9999078900012345\r\nМодель ФН: ФН-1\r\n"
                  "Версия модели: 16\r\nНомер автомата: \r\nПроизводитель: ЛОРВИК\r\n")));
    TQ7CloseFNRec c;
    c.UserName = "ООО";
    c.FFD = 4;
    c.SessionNumber = 12;
    c.DateTime = QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7));
    c.DocNumber = 99;
    c.FiscalSign = "123";
    // Decoded back to text so that parts can be checked. The document type is always 3, and the
    // date prints as dd.MM.yyyy hh:mm:ss.
    const QString close = common::Cp1251ToQString(Q7CloseFNReportText(c));
    EXPECT_TRUE(close.startsWith("Отчёт о закрытии архива\r\n=====================================\r\nТип документа: 3\r\n"))
        << close.toStdString();
    EXPECT_TRUE(close.contains("\r\nверсия ФФД: 4\r\nномер смены: 12\r\n"));
    EXPECT_TRUE(close.endsWith("дата, время: 05.03.2024 09:08:07\r\nпорядковый номер ФД: 99\r\nФП документа: 123\r\n"));
}

TEST(Q7Writers, RegistrationReportWritesTheTaxCodeBackAndTheReasonOnlyForAChange)
{
    TRegParams p;
    ParseQ7RegParams(ChainFile(), p);
    p.FirstTime = true;
    p.DocType = 1;
    QStringList lines = common::Cp1251ToQString(Q7RegReportText(p)).split("\r\n");
    // A first registration gives 39 lines; a split on CR LF adds one empty item after the final
    // line end.
    EXPECT_EQ(lines.size(), 39 + 1) << "no reason line, and the empty rest after the last CR LF";
    // The bit 0b10 read from the file is written back as code 1.
    EXPECT_EQ(lines[7], "системы налогообложения: 1");
    EXPECT_EQ(lines[28], QStringLiteral("адрес сайта ФНС: ") + kQ7TaxOfficeSite);
    EXPECT_EQ(lines[29], QStringLiteral("адрес электронной почты отправителя чека: ") + kQ7SenderEmail);
    p.FirstTime = false;
    p.ReasonCode = 3;
    // A re-registration adds the reason line, so there are 40 lines, and the reason sits at index
    // 25.
    lines = common::Cp1251ToQString(Q7RegReportText(p)).split("\r\n");
    EXPECT_EQ(lines.size(), 40 + 1);
    EXPECT_EQ(lines[25], "Код причины перерегистрации: 3");
    // A tax system of 0 has no bit set, so the code's value is left empty.
    p.TaxSystem = 0;
    EXPECT_TRUE(common::Cp1251ToQString(Q7RegReportText(p)).contains("\r\nсистемы налогообложения: \r\n"));
}

TEST(Q7Files, NamesAreSafeBaseNames)
{
    const QDateTime t(QDate(2024, 3, 5), QTime(23, 59));
    // The name is the date, a two-digit type, the code and the serial, joined by underscores; the
    // time of day is not used.
    EXPECT_EQ(Q7FileName(4, "0001234", "77", t), "20240305_04_77_0001234.txt");
    // Slashes and blanks become underscores, so no part can hold a path separator.
    EXPECT_EQ(Q7FileName(3, "../../etc/x", "a/b c", t), "20240305_03_a_b_c_.._.._etc_x.txt");
    // An empty code leaves two underscores side by side, and a serial that is only ".." becomes
    // "__".
    EXPECT_EQ(Q7FileName(1, "..", "", t), "20240305_01____.txt");
}

TEST(Q7Files, SavedInPlaceOfTheOldFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("r.txt");
    // The second save replaces the first file's content; nothing is appended.
    SaveQ7KKTParams({"1"}, file);
    SaveQ7KKTParams({"2"}, file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), Q7KKTParamsText({"2"}));
    TRegParams p;
    EXPECT_THROW(LoadQ7RegParams(p, dir.filePath("missing.txt")), common::EError);
    // A file past any Q7 file's size is refused unread past the bound; a device or a pipe nobody
    // writes is refused at once.
    const QString big = dir.filePath("big.txt");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the bound is enough to be refused, and the message names the bound.
        f.write(QByteArray(kMaxQ7FileSize + 1, ' '));
    }
    const QString fifo = dir.filePath("fifo.txt");
    // A FIFO that no one writes to would block a plain read, so it must be refused.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString name;
        std::string said;
    } refused[] = {{big, std::to_string(kMaxQ7FileSize)}, {QStringLiteral("/dev/zero"), "/dev/zero"}, {fifo, fifo.toStdString()}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name.toStdString());
        try {
            LoadQ7RegParams(p, r.name);
            ADD_FAILURE() << "read";
        } catch (const common::EError& e) {
            EXPECT_NE(std::string(e.what()).find(r.said), std::string::npos) << e.what();
        }
    }
}

// The file's four signs give bits 0 to 3 of the extended work mode; the other signs none.
TEST(Q7Files, ExtendedWorkModeFromTheSigns)
{
    struct Case {
        bool TRegParams::*sign;
        unsigned bits;
    };
    const Case cases[] = {
        {&TRegParams::ExciseSign, 0b0001},       {&TRegParams::GameSign, 0b0010},
        {&TRegParams::LotterySign, 0b0100},      {&TRegParams::PrinterInAutomat, 0b1000},
        {&TRegParams::DeliveryTradeSign, 0},     {&TRegParams::PayTerminalSign, 0},
    };
    TRegParams all;
    EXPECT_EQ(Q7WorkModeEx(all), 0);
    for (const Case& c : cases) {
        TRegParams p;
        // Each case sets its sign on a fresh params, to check its own bits, and on all, so that
        // all ends with every sign set.
        p.*c.sign = true;
        all.*c.sign = true;
        EXPECT_EQ(Q7WorkModeEx(p), c.bits) << c.bits;
    }
    EXPECT_EQ(Q7WorkModeEx(all), 0b1111) << "bits 4 to 6 stay clear";
}

TEST(WorkSteps, TimeDifference)
{
    // Under a minute the text has a leading blank and no minutes; from a minute on, seconds are
    // always shown, even 0 (120 gives "2 мин. 0 сек.").
    EXPECT_EQ(TimeDiffText(0), "время совпадает");
    EXPECT_EQ(TimeDiffText(75), "1 мин. 15 сек.");
    EXPECT_EQ(TimeDiffText(-75), "1 мин. 15 сек.") << "either clock may be ahead";
    EXPECT_EQ(TimeDiffText(5), " 5 сек.");
    EXPECT_EQ(TimeDiffText(120), "2 мин. 0 сек.");
}

TEST(WorkSteps, SerialFromScan)
{
    // The serial is the third semicolon field, with surrounding quotes removed and quoted
    // semicolons not splitting. With fewer than three fields the whole scan is kept, and with no
    // semicolons the last blank-separated word is taken.
    const std::pair<const char*, const char*> cases[] = {
        {"12;34;0001234567", "0001234567"},
        {"\"1;2\";3;\"00 12\"", "00 12"},
        {"12;34;", ""},
        {"12 34 56", "56"},
        {"12;0001234567", "12;0001234567"},
        {"0001234567", "0001234567"},
        {"\"a\"\"b\";x;y\"z", "y\"z"},
    };
    for (auto [scan, serial] : cases) EXPECT_EQ(SerialFromScan(QString::fromUtf8(scan)), QString::fromUtf8(serial)) << scan;
}

TEST(WorkSteps, SerialKeysAndEntry)
{
    // Digits, Latin and Cyrillic letters, the semicolon, the hyphen and backspace pass; blanks,
    // tabs and other punctuation do not.
    for (QChar c : QStringLiteral("0129AZ;-az\bЖж")) EXPECT_TRUE(SerialKeyAllowed(c)) << int(c.unicode());
    for (QChar c : QStringLiteral(" .,:/\\!\"'\t")) EXPECT_FALSE(SerialKeyAllowed(c)) << int(c.unicode());
    EXPECT_FALSE(SerialEntered(""));
    // Only zeros counts as not entered; one nonzero digit is enough.
    EXPECT_FALSE(SerialEntered("0000000000"));
    EXPECT_TRUE(SerialEntered("0000000010"));
}

} // namespace
} // namespace pellingo
