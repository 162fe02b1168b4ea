// The full-status report: the status sections from a fixed snapshot of properties, which lines a
// fiscal storage and model parameter 28 leave out or add, and the dump's walk over tables and
// registers over a scripted register; the command scan.
#include "CommandScan.h"
#include "FullStatusDump.h"
#include "FullStatusReport.h"
#include "PageFixture.h"
#include "PageLoop.h"
#include "TDriver.h"

#include <QLocale>

namespace quorbin::testing {
namespace {

using vontel::FromUtf8;

// Every test here runs under a Russian default locale, which the expected text depends on for its
// comma decimals and dd.MM.yyyy dates.
class FullStatusReportTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // Set after the base SetUp. Under it, 3.05 prints as 3,05 and a register value of 10000
        // prints as 1,00 in the expected lines.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void TearDown() override
    {
        // Restored to the C locale before the base TearDown, so no later test inherits the Russian
        // locale.
        QLocale::setDefault(QLocale::c());
        PageTest::TearDown();
    }
    // The snapshot the golden report is made from.
    static void SetSnapshot(TDriver& drv)
    {
        drv.setECRMode(4);
        drv.setECRModeDescription(FromUtf8("Закрытая смена"));
        drv.setECRAdvancedMode(0);
        drv.setECRAdvancedModeDescription(FromUtf8("Бумага есть"));
        drv.setECRSoftVersion(FromUtf8("A.1"));
        drv.setECRBuild(512);
        drv.setECRSoftDate(vontel::DateFromParts(2026, 3, 1));
        drv.setDate(vontel::DateFromParts(2026, 12, 13));
        // Half a day, which the golden report prints as the time 12:00:00.
        drv.setTime(vontel::Date{0.5});
        drv.setSessionNumber(7);
        drv.setINN(FromUtf8(""));
        // Printed as "02A8h, 680", since 0x2A8 = 512 + 160 + 8.
        drv.setECRFlags(680);
        drv.setPointPosition(true);
        drv.setQuantityOfOperations(3);
        // Printed as 3,05 in the short status under the Russian locale.
        drv.setBatteryVoltage(3.05);
        drv.setPowerSourceVoltage(24);
        drv.setUCodePage(1);
        drv.setUDescription(FromUtf8("ККТ-1"));
        drv.setUModel(16);
    }
    // Splits at every newline, so a text that opens with "\n" yields an empty first line, as the
    // golden report begins.
    static QStringList Lines(const char* text) { return QString::fromUtf8(text).split(u'\n'); }
    // Lists compared as text, so a failure shows the lines.
    static std::string Text(const QStringList& lines) { return lines.join(u'\n').toStdString(); }
};

// Caps {true, false} is the fiscal-storage case without parameter 28 (see ConditionalLines), so
// none of the fiscal-memory lines appear in the golden text. Properties the snapshot leaves unset
// print as 0.
TEST_F(FullStatusReportTest, GoldenStatusSections)
{
    TDriver& drv = Driver();
    SetSnapshot(drv);
    const QStringList full = FullStatusSection(drv, {true, false});
    EXPECT_EQ(Text(full), Text(Lines("\n"
                          " ----------------------------------------------------\n"
                          " Запрос состояния:\n"
                          " ----------------------------------------------------\n"
                          " Режим: \n"
                          " 4, Закрытая смена\n"
                          " ----------------------------------------------------\n"
                          " Версия ПО               : A.1\n"
                          " Сборка ПО               : 512\n"
                          " Дата ПО                 : 01.03.2026\n"
                          " ----------------------------------------------------\n"
                          " Подрежим                : 0, Бумага есть\n"
                          " Статус режима           : 0\n"
                          " Номер ККМ в зале        : 0\n"
                          " Номер документа         : 0\n"
                          " Номер порта             : 0\n"
                          " Последняя закрытая смена: 7\n"
                          " Дата                    : 13.12.2026\n"
                          " Время                   : 12:00:00\n"
                          " ИНН                     : не задан\n"
                          " ----------------------------------------------------\n"
                          " Флаги                   : 02A8h, 680\n"
                          " ----------------------------------------------------\n"
                          " Увеличенная точность количества  : [нет]\n"
                          " Бумага на выходе из накопителя   : [нет]\n"
                          " Бумага на входе в накопитель     : [нет]\n"
                          " Денежный ящик открыт             : [нет]\n"
                          " Крышка корпуса поднята           : [нет]\n"
                          " Рычаг термоголовки чека опущен   : [нет]\n"
                          " Рычаг термоголовки журнала опущен: [нет]\n"
                          " Оптический датчик чека           : [нет]\n"
                          " Оптический датчик журнала        : [нет]\n"
                          " 2 знака после запятой в цене     : [да]\n"
                          " Нижний датчик ПД                 : [нет]\n"
                          " Верхний датчик ПД                : [нет]\n"
                          " Рулон чековой ленты              : [нет]\n"
                          " Рулон контрольной ленты          : [нет]\n"
                          " ----------------------------------------------------\n"
                          " ----------------------------------------------------\n"
                          " ----------------------------------------------------")));
    // Only the five lines from index 7 are compared: the short status's own lines, with the
    // operation count and both voltages.
    const QStringList shortStatus = ShortStatusSection(drv, {true, false});
    EXPECT_EQ(Text(shortStatus.mid(7, 5)), Text(Lines(" Подрежим                : 0, Бумага есть\n"
                                                       " Статус режима           : 0\n"
                                                       " Количество операций в чеке: 3\n"
                                                       " Напряжение батареи, В   : 3,05\n"
                                                       " Напряжение источника, В : 24")));
    // The first four lines are skipped. Protocol, type and subtype were never set in the snapshot
    // and print 0.
    EXPECT_EQ(Text(PrinterParamsSection(drv).mid(4)),
              Text(Lines(" Кодовая страница    : 1\n Описание устройства : ККТ-1\n Версия протокола    : 0\n"
                         " Подверсия протокола : 0\n Тип устройства      : 0\n Подтип устройства   : 0\n Модель устройства   : 16")));
}

// The two caps switch lines on and off. The fiscal-memory lines and the short status's ЭКЛЗ error
// appear only without fiscal storage, and the АСПД line whenever parameter 28 is set. The extended
// flags and the corrupted-record line need both fiscal memory and parameter 28.
TEST_F(FullStatusReportTest, ConditionalLines)
{
    struct Case {
        const char* name;
        TFullStatusCaps caps;
        bool fmLines, extendedFlags, aspd, corruptedLines;
    } cases[] = {
        {"fiscal storage, no parameter 28", {true, false}, false, false, false, false},
        {"fiscal storage, parameter 28", {true, true}, false, false, true, false},
        {"fiscal memory, no parameter 28", {false, false}, true, false, false, false},
        {"fiscal memory, parameter 28", {false, true}, true, true, true, true},
    };
    TDriver& drv = Driver();
    SetSnapshot(drv);
    for (const Case& c : cases) {
        // Names the case in any failure raised during this iteration.
        SCOPED_TRACE(c.name);
        const QString full = FullStatusSection(drv, c.caps).join(u'\n');
        const QString shortStatus = ShortStatusSection(drv, c.caps).join(u'\n');
        // Each label is checked on its own, and the streamed label shows which one failed.
        for (const char* line : {"Версия ПО ФП", "Количество фискализаций", "Свободных записей в ФП", "Заводской номер",
                                 "ЭКЛЗ почти заполнена", "ЭКЛЗ есть", "Флаги ФП  ", "Смена в ФП открыта", "ФП1 есть"})
            EXPECT_EQ(full.contains(QString::fromUtf8(line)), c.fmLines) << line;
        EXPECT_EQ(shortStatus.contains(QString::fromUtf8("Ошибка ЭКЛЗ")), c.fmLines);
        EXPECT_EQ(full.contains(QString::fromUtf8("Доп. Флаги ФП")), c.extendedFlags);
        EXPECT_EQ(full.contains(QString::fromUtf8("Режим АСПД")), c.aspd);
        EXPECT_EQ(full.contains(QString::fromUtf8("Повреждена запись фискализации")), c.corruptedLines);
    }
}

// The dump over a scripted register, without a window and with loop turns that do nothing.
class FullStatusDumpTest : public FullStatusReportTest {
protected:
    // Collects every list the dump hands to its sink, in order. The two no-op callbacks are the
    // loop turns, so the run needs no event loop.
    QStringList Dump()
    {
        QStringList lines;
        TFullStatusDump dump(Driver(), {[] {}, [] {}}, [&](const QStringList& l) { lines << l; });
        dump.Run();
        return lines;
    }
    // Gives -1 when no line equals the text exactly, hence the ASSERT_GE before any indexing.
    static qsizetype IndexOf(const QStringList& lines, const char* text) { return lines.indexOf(QString::fromUtf8(text)); }
};

TEST_F(FullStatusDumpTest, TwoTablesOfTwoByTwoThenTheEnd)
{
    // Each name is queued twice, then code 93. With five GetTableStruct calls expected below, the
    // two tables use the four successful answers and the fifth call's 93 ends the table walk.
    for (const char* name : {"Первая", "Первая", "Вторая", "Вторая"})
        reg->Answer("GetTableStruct", 0, {{"TableName", FromUtf8(name)}, {"RowNumber", 2}, {"FieldNumber", 2}});
    reg->Answer("GetTableStruct", 93);
    // One answer each serves every field: 2 tables × 2 rows × 2 fields gives the 8 ReadTable calls
    // checked below.
    reg->Answer("GetFieldStruct", 0, {{"FieldName", FromUtf8("Поле")}});
    reg->Answer("ReadTable", 0, {{"ValueOfFieldString", FromUtf8("5")}});
    const QStringList lines = Dump();
    const qsizetype first = IndexOf(lines, " ТАБЛИЦА 1. Первая. Рядов:2 Полей:2");
    ASSERT_GE(first, 0);
    // After the heading come the column caption and a separator. Then, for each row, its fields
    // numbered row.field with two digits each, and the row is closed by a separator.
    EXPECT_EQ(Text(lines.mid(first + 1, 8)),
              Text(Lines(" Ряд.Поле. Наименование:Значение\n ----------------------------------------------------\n"
                         " 01.01. Поле:5\n 01.02. Поле:5\n ----------------------------------------------------\n"
                         " 02.01. Поле:5\n 02.02. Поле:5\n ----------------------------------------------------")));
    // Table 2's heading lies 11 lines after table 1's: the 8 checked lines, then two more lines.
    EXPECT_EQ(IndexOf(lines, " ТАБЛИЦА 2. Вторая. Рядов:2 Полей:2"), first + 11);
    EXPECT_EQ(reg->CallsOf("GetTableStruct").size(), 5u);
    EXPECT_EQ(reg->CallsOf("ReadTable").size(), 8u);
    // The registers follow, and the closing separator ends the report.
    EXPECT_EQ(reg->CallsOf("GetCashReg").size(), 256u);
    EXPECT_EQ(reg->CallsOf("GetOperationReg").size(), 256u);
    // A space followed by 52 dashes, the separator used throughout the report.
    EXPECT_EQ(lines.back(), u' ' + QString(52, u'-'));
}

TEST_F(FullStatusDumpTest, NoFirstTableGivesTheHeadingOnly)
{
    // With 93 on the first call, no table lines follow. Two lines after the tables heading comes
    // an empty line, then the cash-register heading.
    reg->Codes("GetTableStruct", {93});
    // Currency 10000 prints as 1,00. Register 0's name is followed by 34 spaces of padding before
    // the colon.
    reg->Answer("GetCashReg", 0, {{"NameCashReg", FromUtf8("Наличность")}, {"ContentsOfCashRegister", vontel::Currency{10000}}});
    const QStringList lines = Dump();
    const qsizetype tables = IndexOf(lines, " ТАБЛИЦЫ:");
    ASSERT_GE(tables, 0);
    EXPECT_EQ(lines[tables + 2], QString());
    EXPECT_EQ(lines[tables + 3], QString::fromUtf8(" ДЕНЕЖНЫЕ РЕГИСТРЫ:"));
    EXPECT_EQ(lines[tables + 5], QString::fromUtf8("   0.Наличность") + QString(34, u' ') + QStringLiteral(" : 1,00")) << "the user's decimal separator";
}

TEST_F(FullStatusDumpTest, ErrorsEndTheDump)
{
    reg->Codes("GetTableStruct", {93});
    // The first GetCashReg succeeds and the second returns 0x50, which appears as 80 in the abort
    // text.
    reg->Codes("GetCashReg", {0, 0x50});
    EXPECT_THROW(
        {
            try {
                Dump();
            } catch (const ELoopAbort& e) {
                // The text is checked here, then rethrown so that EXPECT_THROW still sees
                // ELoopAbort.
                EXPECT_EQ(e.Text(), QString::fromUtf8("<Прервано в результате ошибки: 80 Идет печать предыдущей команды>"));
                throw;
            }
        },
        ELoopAbort);
    // Clears the script and the recorded calls, so CallsOf below counts only the second run.
    reg->Reset();
    // An error inside the table walk throws common::EAbort instead, and the dump stops before any
    // register is read.
    reg->Codes("GetTableStruct", {0, 0, 0x50});
    EXPECT_THROW(Dump(), common::EAbort);
    EXPECT_TRUE(reg->CallsOf("GetCashReg").empty());
}

TEST(CommandScanLines, CodesAndErrors)
{
    // Codes print as two uppercase hex digits. A negative error prints as its 32-bit
    // two's-complement hex, so -1 gives FFFFFFFF.
    EXPECT_EQ(CommandCodeText(0x0F), QStringLiteral("0F"));
    EXPECT_EQ(ScanErrorLine(-1), QStringLiteral("Error: FFFFFFFF"));
    EXPECT_EQ(ScanErrorLine(-2), QStringLiteral("Error: FFFFFFFE"));
}

TEST_F(FullStatusDumpTest, ScanListsUnsupportedCodesAndNeverSends22)
{
    struct Case {
        const char* name;
        std::function<void()> script;
        QStringList lines;
        std::size_t calls;
    } cases[] = {
        {"nothing rejected", [] {}, {QString::fromUtf8("Неподдерживаемые команды")}, 255},
        {"01 and FE rejected",
         [&] {
             // Code 00 gets 0 and 01 gets 55. Codes 02 to FD are then answered 0, skipping 0x16
             // because it is never sent, so FE gets 55 and FF gets 0. That is 2 + 251 + 2 = 255
             // calls, and only the codes answered 55 are listed.
             reg->Codes("ExchangeBytes", {0, 55});
             for (int i = 2; i < 0xFE; ++i)
                 if (i != 0x16) reg->Codes("ExchangeBytes", {0});
             reg->Codes("ExchangeBytes", {55, 0});
         },
         {QString::fromUtf8("Неподдерживаемые команды"), QStringLiteral("01"), QStringLiteral("FE")},
         255},
        {"the link fails on the first code", [&] { reg->Codes("ExchangeBytes", {-1}); },
         {QString::fromUtf8("Неподдерживаемые команды"), QStringLiteral("Error: FFFFFFFF")},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reg->Reset();
        c.script();
        QStringList lines;
        int turns = 0;
        ScanUnsupportedCommands(Driver(), [&] { ++turns; }, [&](const QStringList& l) { lines << l; });
        EXPECT_EQ(lines, c.lines);
        const auto calls = reg->CallsOf("ExchangeBytes");
        ASSERT_EQ(calls.size(), c.calls);
        for (const auto& call : calls)
            EXPECT_NE(std::get<vontel::Text>(*call.Input("TransferBytes")), u"16");
        // The scan starts at code 00.
        EXPECT_EQ(std::get<vontel::Text>(*calls[0].Input("TransferBytes")), u"00");
    }
}

} // namespace
} // namespace quorbin::testing
