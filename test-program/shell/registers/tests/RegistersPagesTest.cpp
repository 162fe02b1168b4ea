// The register, table, clock and reset pages offscreen: per button the properties set in order,
// the method and what the page shows; the register loops' ends; the virtual register behind them.
#include "ControlParams.h"
#include "PageFixture.h"
#include "TablesDialog.h"
#include "fmuCashTotalizer.h"
#include "fmuDateTime.h"
#include "fmuResetSettings.h"
#include "fmuTable.h"
#include "fmuTotalizers.h"
#include "fmuWorkTotalizer.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QApplication>
#include <QListWidget>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>

namespace quorbin::testing {
namespace {

using vontel::FromUtf8;

// Helpers that look up the page's widgets by their object names.
class RegistersPageTest : public PageTest {
protected:
    QStringList MemoLines() { return Find<QPlainTextEdit>("Memo")->toPlainText().split(u'\n'); }
    QString Text(const char* edit) { return Find<QLineEdit>(edit)->text(); }
    void SetText(const char* edit, const QString& text) { Find<QLineEdit>(edit)->setText(text); }
    void SetSpin(const char* spin, int value) { Find<QSpinBox>(spin)->setValue(value); }
    // True only when every named button is enabled; an empty list gives true.
    bool ButtonsEnabled(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            if (!Find<QAbstractButton>(name)->isEnabled()) return false;
        return true;
    }
    // Registers 0..count-1 answer with a name and the content i, then the method answers code.
    void ScriptRegisters(const char* method, const char* nameProperty, const char* contentProperty, int count, int code,
                         vontel::Value content = vontel::Integer{1})
    {
        // Scripted answers are taken in call order: count successes, each naming the register
        // "Рег".
        for (int i = 0; i < count; ++i) reg->Answer(method, 0, {{nameProperty, FromUtf8("Рег")}, {contentProperty, content}});
        // The next call after them answers code, which ends the loop.
        reg->Answer(method, code);
    }
};

TEST_F(RegistersPageTest, SingleRegisters)
{
    // Contents with the operator's decimal comma.
    const ScopedLocale russian(QLocale(QLocale::Russian, QLocale::Russia));
    Open<TfmTotalizers>();
    reg->Answer("GetOperationReg", 0, {{"NameOperationReg", FromUtf8("Чеков продаж")}, {"ContentsOfOperationRegister", 42}});
    reg->Answer("GetCashReg", 0, {{"NameCashReg", FromUtf8("Наличность")}, {"ContentsOfCashRegister", vontel::Currency{125000}}});
    // A later GetCashReg call is refused with 0x33; it is used by the click after the table.
    reg->Codes("GetCashReg", {0x33});
    reg->Answer("GetCashRegEx", 0, {{"NameCashRegEx", FromUtf8("Расширенный")}, {"ContentsOfCashRegister", vontel::Currency{10000}}});
    // Each row gives a button, its preparation, the driver's logged property sets and calls in
    // their order, and checks on what the page shows.
    RunTable({
        {"btnGetOperationReg", [&] { SetSpin("seRegisterNumber", 152); }, {"set RegisterNumber=152", "call GetOperationReg=0"},
         [&] {
             EXPECT_EQ(Text("edtRegName"), QString::fromUtf8("Чеков продаж"));
             // A counter shown as an amount of whole units.
             EXPECT_EQ(Text("edtRegContent"), QStringLiteral("42,00"));
         }},
        {"btnGetCashReg", [&] { SetSpin("seRegisterNumber", 241); }, {"set RegisterNumber=241", "call GetCashReg=0"},
         [&] {
             EXPECT_EQ(Text("edtRegName"), QString::fromUtf8("Наличность"));
             // A currency value of 125000 shows as "12,50" without any scaling by the page.
             EXPECT_EQ(Text("edtRegContent"), QStringLiteral("12,50"));
         }},
        {"btnGetCashRegEx", [&] { SetSpin("seRegisterNumber", 4096); }, {"set RegisterNumber=4096", "call GetCashRegEx=0"},
         [&] { EXPECT_EQ(Text("edtRegName"), QString::fromUtf8("Расширенный")); }},
    });
    // The refused call empties both edits instead of keeping the values from the earlier read.
    Click("btnGetCashReg");
    EXPECT_TRUE(Text("edtRegName").isEmpty());
    EXPECT_TRUE(Text("edtRegContent").isEmpty());
}

TEST_F(RegistersPageTest, OperationRegistersEndQuietlyOn51)
{
    Open<TfmWorkTotalizer>();
    // 120 registers answer, and the 121st call returns 51.
    ScriptRegisters("GetOperationReg", "NameOperationReg", "ContentsOfOperationRegister", 120, 51);
    Click("btnReadAll");
    const QStringList lines = MemoLines();
    // Three heading lines plus one line per register; the 51 adds no line.
    ASSERT_EQ(lines.size(), 3 + 120);
    EXPECT_EQ(lines[1], QString::fromUtf8(" ОПЕРАЦИОННЫЕ РЕГИСТРЫ:"));
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral(" 119.")));
    // The call that answered 51 is counted too.
    EXPECT_EQ(reg->CallsOf("GetOperationReg").size(), 121u);
    EXPECT_TRUE(ButtonsEnabled({"btnReadAll"}));
    // Once the loop has ended, the read button is enabled again and stop is disabled.
    EXPECT_FALSE(Find<QAbstractButton>("btnStop")->isEnabled());
    // The pairs were chosen once, before the loop.
    EXPECT_EQ(reg->CallsOf("ReadModelParamValue").size(), 1u);
}

// A code other than 51 adds its error line at the end of the memo and opens no message box.
TEST_F(RegistersPageTest, AnErrorEndsTheListWithItsLine)
{
    struct Case {
        const char* name;
        bool cash;
        const char* button;
    } cases[] = {{"operation registers", false, "btnReadAll"}, {"cash registers", true, "btnReadCash"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reg->Reset();
        if (c.cash) {
            Open<TfmCashTotalizer>();
            // Cash contents must be currency values, hence Currency{0} rather than the default
            // integer.
            ScriptRegisters("GetCashReg", "NameCashReg", "ContentsOfCashRegister", 3, 0x50, vontel::Currency{0});
        } else {
            Open<TfmWorkTotalizer>();
            ScriptRegisters("GetOperationReg", "NameOperationReg", "ContentsOfOperationRegister", 3, 0x50);
        }
        Click(c.button);
        const QStringList lines = MemoLines();
        // Three heading lines, three registers and one error line.
        ASSERT_EQ(lines.size(), 3 + 3 + 1);
        EXPECT_EQ(lines.back(), QString::fromUtf8("<Прервано в результате ошибки: 80 Идет печать предыдущей команды>"));
        EXPECT_EQ(Driver().ResultCode(), 0x50);
        // The error goes only into the memo; no dialog is shown.
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

TEST_F(RegistersPageTest, StopInsideTheTurnEndsWithTheUserAbort)
{
    // Each loop writes the register whose answer came before it turns, so a stop keeps that line.
    struct Case {
        const char* name;
        bool cash;
        const char* button;
        int registerLines;
    } cases[] = {{"operation registers", false, "btnReadAll", 1},
                 {"cash registers", true, "btnReadCash", 1},
                 {"extended cash registers", true, "btnReadCashEx", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cash) Open<TfmCashTotalizer>();
        else Open<TfmWorkTotalizer>();
        // Clicked during the first event-loop turn between two calls.
        QTimer::singleShot(0, this->page.get(), [this] { Click("btnStop"); });
        Click(c.button);
        const QStringList lines = MemoLines();
        // Heading, the one register already answered, and the abort line.
        EXPECT_EQ(lines.size(), 3 + c.registerLines + 1);
        EXPECT_EQ(lines.back(), QString::fromUtf8("<Прервано пользователем>"));
        EXPECT_TRUE(ButtonsEnabled({c.button}));
        EXPECT_FALSE(Find<QAbstractButton>("btnStop")->isEnabled());
    }
}

// Plain cash registers are read as 0 to 255, and extended ones as 4096 to 4225, which is 130
// calls.
TEST_F(RegistersPageTest, CashRegisterRanges)
{
    Open<TfmCashTotalizer>();
    Click("btnReadCash");
    EXPECT_EQ(reg->CallsOf("GetCashReg").size(), 256u);
    Click("btnReadCashEx");
    const auto calls = reg->CallsOf("GetCashRegEx");
    ASSERT_EQ(calls.size(), 130u);
    EXPECT_EQ(std::get<vontel::Integer>(*calls.front().Input("RegisterNumber")), 4096);
    EXPECT_EQ(std::get<vontel::Integer>(*calls.back().Input("RegisterNumber")), 4225);
    EXPECT_EQ(MemoLines()[1], QString::fromUtf8(" ДЕНЕЖНЫЕ РЕГИСТРЫ (К):"));
    // The finished list leaves the cursor at the start of the memo.
    EXPECT_EQ(Find<QPlainTextEdit>("Memo")->textCursor().position(), 0);
}

TEST_F(RegistersPageTest, TableButtons)
{
    Open<TfmTable>();
    reg->Answer("GetTableStruct", 0, {{"TableName", FromUtf8("Тип и режимы кассы")}, {"RowNumber", 1}, {"FieldNumber", 30}});
    reg->Answer("GetFieldStruct", 0,
                {{"FieldName", FromUtf8("Номер в зале")}, {"FieldType", false}, {"FieldSize", 4}, {"MINValueOfField", 0},
                 {"MAXValueOfField", -1}});
    reg->Answer("ReadTable", 0,
                {{"FieldName", FromUtf8("Номер в зале")}, {"FieldType", false}, {"FieldSize", 4}, {"MINValueOfField", 0},
                 {"MAXValueOfField", -1}, {"ValueOfFieldInteger", -1}, {"ValueOfFieldString", FromUtf8("-1")}});
    reg->Answer("WriteTable", 0,
                {{"FieldName", FromUtf8("Имя")}, {"FieldType", true}, {"FieldSize", 20}, {"ValueOfFieldString", FromUtf8("Касса 7")}});
    // The second ReadTable call is refused with 0x5D; it is used by the click after the table.
    reg->Codes("ReadTable", {0x5D});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tables.csv"));
    RunTable({
        {"btnGetTableStruct", [&] { SetSpin("seTableNumber", 1); }, {"set TableNumber=1", "call GetTableStruct=0"},
         [&] {
             EXPECT_EQ(MemoLines(), (QStringList{QString::fromUtf8("Название таблицы: Тип и режимы кассы"),
                                                 QString::fromUtf8("Количество рядов: 1"), QString::fromUtf8("Количество полей: 30")}));
         }},
        {"btnGetFieldStruct", [&] { SetSpin("seFieldNumber", 2); }, {"set TableNumber=1", "set FieldNumber=2", "call GetFieldStruct=0"},
         [&] { EXPECT_EQ(MemoLines().back(), QString::fromUtf8("Макс. значение: 4294967295")); }},
        {"btnReadTable", [&] { SetSpin("seRowNumber", 3); },
         {"set TableNumber=1", "set FieldNumber=2", "set RowNumber=3", "call ReadTable=0"},
         [&] { EXPECT_EQ(Text("edtValue"), QStringLiteral("4294967295")); }},
        {"btnWriteTable", [&] { SetText("edtValue", QString::fromUtf8("Касса 7")); },
         {"set TableNumber=1", "set FieldNumber=2", "set RowNumber=3", "set ValueOfFieldString=Касса 7", "call WriteTable=0"},
         [&] {
             // Only the name and size lines carry the indent; the type line does not.
             EXPECT_EQ(MemoLines(), (QStringList{QString::fromUtf8("Структура поля:"), QString::fromUtf8("    Название поля: Имя"),
                                                 QString::fromUtf8("Тип поля: строка"), QString::fromUtf8("    Размер поля: 20")}));
             EXPECT_EQ(Text("edtValue"), QString::fromUtf8("Касса 7"));
         }},
        {"btnExportTables", [&] { SetText("edtFileName", file); },
         {"set FileName=" + file.toStdString(), "call ExportTables=0"}, {}},
        {"btnImportTables", {}, {"set FileName=" + file.toStdString(), "call ImportTables=0"}, {}},
    });
    // A refusal shows nothing.
    Find<QPlainTextEdit>("Memo")->setPlainText(QStringLiteral("old"));
    Click("btnReadTable");
    EXPECT_TRUE(Find<QPlainTextEdit>("Memo")->toPlainText().isEmpty());
}

TEST_F(RegistersPageTest, InitTableAsksFirst)
{
    Open<TfmTable>();
    // The dialog answers are used in order: first No, then Yes.
    dialogs.answers = {QMessageBox::No, QMessageBox::Yes};
    Click("btnInitTable");
    // Declining the question makes no driver call.
    EXPECT_TRUE(reg->CallNames().empty());
    Click("btnInitTable");
    EXPECT_EQ(reg->CallNames(), std::vector<std::string>{"InitTable"});
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].title, QString::fromUtf8("Инициализировать таблицы"));
    EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8("Вы уверены?"));
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(dialogs.messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
    // The default button is No, so Enter cannot start the initialisation.
    EXPECT_EQ(dialogs.messages[0].defaultButton, QMessageBox::No);
}

TEST_F(RegistersPageTest, FileNameFromTheDialogGetsItsExtension)
{
    Open<TfmTable>();
    // The second dialog returns an empty name, which stands for a cancel.
    dialogs.fileNames = {QStringLiteral("/tmp/t"), QString()};
    Click("btnFileName");
    EXPECT_EQ(Text("edtFileName"), QStringLiteral("/tmp/t.csv"));
    // The dialog itself adds it, so its question about replacing a file sees "t.csv".
    ASSERT_EQ(dialogs.saves.size(), 1u);
    EXPECT_EQ(dialogs.saves[0].defaultSuffix, QStringLiteral("csv"));
    EXPECT_EQ(dialogs.saves[0].filter, QStringLiteral("CSV (*.csv);;ALL (*.*)"));
    // A cancelled dialog keeps the name chosen before it.
    Click("btnFileName");
    EXPECT_EQ(Text("edtFileName"), QStringLiteral("/tmp/t.csv"));
    // Choosing a file name never calls the driver.
    EXPECT_TRUE(reg->CallNames().empty());
}

TEST_F(RegistersPageTest, ClockButtons)
{
    Open<TfmDateTime>();
    Find<QDateEdit>("dtpDate")->setDate(QDate(2026, 3, 1));
    Find<QTimeEdit>("dtpTime")->setTime(QTime(12, 0));
    RunTable({
        {"btnSetDate", {}, {"set Date=01.03.2026", "call SetDate=0"}, {}},
        {"btnConfirmDate", {}, {"set Date=01.03.2026", "call ConfirmDate=0"}, {}},
        {"btnSetTime", {}, {"set Time=12:00:00", "call SetTime=0"}, {}},
        {"btnCurrentDate", [&] { Find<QDateEdit>("dtpDate")->setDate(QDate(2000, 1, 1)); }, {},
         [&] { EXPECT_EQ(Find<QDateEdit>("dtpDate")->date(), QDate::currentDate()); }},
    });
    // Each step is checked: a refused date sets no time.
    reg->Reset();
    // ConfirmDate is refused with 0x7C, so SetTime must never be called.
    reg->Codes("ConfirmDate", {0x7C});
    Click("btnSetCurrentDateTime");
    EXPECT_EQ(reg->CallNames(), (std::vector<std::string>{"SetDate", "ConfirmDate"}));
}

// A clock kept from an earlier run would be set on the register as if it were now.
TEST_F(RegistersPageTest, TheClockPickersStartAtNowAfterARestart)
{
    Open<TfmDateTime>();
    Find<QDateEdit>("dtpDate")->setDate(QDate(2001, 2, 3));
    Find<QTimeEdit>("dtpTime")->setTime(QTime(4, 5, 6));
    {
        // The pickers are saved to the settings key with old values and loaded into a freshly
        // opened page.
        common::RegistryKey key(QStringLiteral("Software/Lorvik/Test/Clock"));
        common::SaveControlParams(QStringLiteral("fm"), page.get(), key);
    }
    Open<TfmDateTime>();
    const common::RegistryKey key(QStringLiteral("Software/Lorvik/Test/Clock"));
    common::LoadControlParams(QStringLiteral("fm"), page.get(), key);
    EXPECT_EQ(Find<QDateEdit>("dtpDate")->date(), QDate::currentDate());
    const int apart = std::abs(Find<QTimeEdit>("dtpTime")->time().secsTo(QTime::currentTime()));
    // The difference is taken both ways around midnight, so 23:59:58 against 00:00:01 counts as 3
    // seconds.
    EXPECT_LE(std::min(apart, 86400 - apart), 5);
}

TEST_F(RegistersPageTest, ResetButtons)
{
    Open<TfmResetSettings>();
    RunTable({
        {"btnResetSettings", {}, {"call ResetSettings=0"}, {}},
        {"btnResetSummary", {}, {"call ResetSummary=0"}, {}},
        {"btnInitEEPROM", {}, {"call InitEEPROM=0"}, {}},
    });
}

// The virtual register: 256 operation registers, every cash register named, the tables' file, the
// clock.
TEST_F(RegistersPageTest, AgainstTheVirtualRegister)
{
    UseVirtualRegister();
    Open<TfmWorkTotalizer>();
    Click("btnReadAll");
    // The virtual register has all 256, so the list stops at the loop's limit and never sees 51.
    EXPECT_EQ(MemoLines().size(), 3 + 256);
    EXPECT_EQ(Driver().ResultCode(), 0);
    // Past the last one the register answers 51.
    Driver().setRegisterNumber(256);
    // 0x33 is 51, the answer that ends the list quietly.
    EXPECT_EQ(Driver().GetOperationReg(), 0x33);
    Open<TfmCashTotalizer>();
    Click("btnReadCashEx");
    // All 130 extended registers are listed, with no error line.
    EXPECT_EQ(MemoLines().size(), 3 + 130);
    EXPECT_FALSE(MemoLines().back().contains(QStringLiteral("<")));
    EXPECT_EQ(Driver().ResultCode(), 0);

    Open<TfmTable>();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tables.csv"));
    SetText("edtFileName", file);
    Click("btnExportTables");
    ASSERT_EQ(Driver().ResultCode(), 0);
    SetSpin("seTableNumber", 1);
    SetSpin("seRowNumber", 1);
    SetSpin("seFieldNumber", 1);
    Click("btnReadTable");
    const QString before = Text("edtValue");
    // Writes a value that differs from the one read (1 instead of 0, otherwise 0), so the import
    // has something to restore.
    SetText("edtValue", QString::number(before.toUInt() == 0 ? 1 : 0));
    Click("btnWriteTable");
    ASSERT_EQ(Driver().ResultCode(), 0);
    Click("btnImportTables");
    ASSERT_EQ(Driver().ResultCode(), 0);
    Click("btnReadTable");
    // The import brings back the value saved by the export.
    EXPECT_EQ(Text("edtValue"), before);
}

// "Редактирование таблиц..." opens the driver's table editor over the virtual register: a value
// edited in place is written, one the register refuses shows its error and the kept value.
TEST_F(RegistersPageTest, TablesEditorWritesThroughTheRegistersChecks)
{
    UseVirtualRegister();
    vontel::InstallTablesDialog();
    Open<TfmTable>();
    QStringList tables;
    QString written, refused;
    // The dialog is modal and blocks the click, so the checks run from a timer that is queued
    // before the click.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<vontel::TablesDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListWidget*>("lstTables");
        for (int i = 0; i < list->count(); ++i) tables << list->item(i)->text();
        auto* grid = dialog->findChild<QTableWidget*>("grdFields");
        // Table 1, field 1: the register's number in the shop, 1 to 99.
        grid->item(0, 2)->setText(QStringLiteral("42"));
        written = grid->item(0, 2)->text();
        // 100 is outside 1 to 99, so the register refuses it and the cell goes back to the value
        // it holds.
        grid->item(0, 2)->setText(QStringLiteral("100"));
        refused = grid->item(0, 2)->text();
        dialog->reject();
    });
    Click("btnShowTablesDlg");
    // The handler is cleared once the dialog has closed, so later tests do not open it.
    vontel::Vontel::SetShowTablesDlgHandler({});
    ASSERT_GT(tables.size(), 2);
    EXPECT_EQ(tables.front(), QStringLiteral("1. Тип и режимы кассы"));
    EXPECT_EQ(written, QStringLiteral("42"));
    EXPECT_EQ(refused, QStringLiteral("42")) << "the register keeps the value it took";
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The refusal is reported with code 51 in a single message.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Ошибка 51: "))) << dialogs.messages[0].text.toStdString();
    dialogs.messages.clear();
    // The value is the register's own.
    SetSpin("seTableNumber", 1);
    SetSpin("seRowNumber", 1);
    SetSpin("seFieldNumber", 1);
    Click("btnReadTable");
    // Reading through the page shows the 42 that the editor wrote.
    EXPECT_EQ(Text("edtValue"), QStringLiteral("42"));
}

} // namespace
} // namespace quorbin::testing
