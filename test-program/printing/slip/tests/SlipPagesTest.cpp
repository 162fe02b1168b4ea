// The slip and report pages offscreen against a scripted register: per button the properties set in
// order and the method called; the editors and their store; the loops of "Буфер отчета".
#include "PageFixture.h"
#include "SlipLayouts.h"
#include "TempFolder.h"
#include "TestParams.h"
#include "ValueListEditor.h"
#include "fmuReportBuffer.h"
#include "fmuReports.h"
#include "fmuSlipBuffer.h"
#include "fmuSlipClose.h"
#include "fmuSlipConfigure.h"
#include "fmuSlipDiscountCharge.h"
#include "fmuSlipOpen.h"
#include "fmuSlipPrintEject.h"
#include "fmuSlipRegistration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>

#include <cstdio>

namespace quorbin::testing {
namespace {

using vontel::FromUtf8;

// Fixture for the slip pages. Each test gets its own parameter file in a temporary folder, and the
// shared store is freed and the file removed both before and after the test.
class SlipPageTest : public PageTest {
protected:
    void SetUp() override
    {
        // A file of this test's own, never the one beside the program that other runs share.
        SetParamsFileName(FFolder / "slip.dat");
        PageTest::SetUp();
        // Run after PageTest::SetUp, so the test body starts with no file and an empty, unloaded
        // store.
        ForgetStore();
    }
    void TearDown() override
    {
        PageTest::TearDown();
        ForgetStore();
        // The file name is cleared only after the store is freed and its file removed.
        SetParamsFileName({});
    }
    lorvik::testing::TempFolder FFolder;
    // No stored file: the store starts empty and not loaded.
    static void ForgetStore()
    {
        FreeTestParams();
        std::remove(GetParamsFileName().c_str());
    }
    // A stored file with these lists, loaded as at start.
    static void StoreLoaded(const std::function<void(TTestParams&)>& fill)
    {
        // Starts clean, then writes the one-line placeholder "x" into all five lists before fill
        // runs, so any list fill leaves alone holds a text of the wrong length for its page.
        ForgetStore();
        {
            TTestParams params(GetParamsFileName());
            for (QStringList* list : {&params.SlipClose(), &params.SlipOpen(), &params.SlipDiscountCharge(),
                                      &params.SlipConfigure(), &params.SlipRegistration()})
                *list = {QStringLiteral("x")};
            fill(params);
        }
        // The writer's scope has ended by here, and the shared store must then report itself
        // loaded.
        ASSERT_TRUE(TestParams().ParamsLoaded());
    }
    TValueListEditor* Vle() { return Find<TValueListEditor>("vleParams"); }
    QStringList Values()
    {
        QStringList values;
        // One value per editor row from row 0, separator rows included.
        for (int row = 0; row < Vle()->rowCount(); ++row) values << Vle()->Value(row);
        return values;
    }
    // The operator types a value into a row, as an edit of the cell.
    void Edit(int row, const QString& value) { Vle()->item(row, 1)->setText(value); }

    // What "Скидка/Надбавка" sets before its methods, with the first line of the block given.
    static std::vector<std::string> DiscountUpdate(int block)
    {
        // The block line comes first, then the main rows in update order, then each extended
        // parameter of the layout with its default, in layout order.
        std::vector<std::string> lines = {"set OperationBlockFirstString=" + std::to_string(block), "set Summ1=100",
                                          "set StringForPrinting=Строка для печати", "set Tax1=0", "set Tax2=0",
                                          "set Tax3=0", "set Tax4=0"};
        for (const TSlipExParam& p : SlipDiscountChargeLayout().exParams)
            lines.push_back(std::string("set ") + p.property + "=" + std::to_string(p.defaultValue));
        return lines;
    }
    static std::vector<std::string> Then(std::vector<std::string> lines, std::initializer_list<std::string> more)
    {
        // Returns a copy of lines with more appended, used to build the expected journals.
        lines.insert(lines.end(), more);
        return lines;
    }
    int Count() { return Find<QSpinBox>("seCount")->value(); }

    template <class P>
    void ShowAndLeaveWithoutDriver()
    {
        SCOPED_TRACE(P::staticMetaObject.className());
        // The driver is freed and the creation counter zeroed before opening. A page that reaches
        // for the driver while shown, refreshed or left then shows up as a count above zero.
        FreeDriver();
        created = 0;
        Open<P>();
        page->UpdatePage();
        page->UpdateObject();
        EXPECT_FALSE(DriverExists());
        EXPECT_EQ(created, 0);
    }
};

TEST_F(SlipPageTest, DiscountChargeOperationsAdvanceTheBlock)
{
    Open<TfmSlipDiscountCharge>();
    reg->Answer("ReadTable", 0, {{"ValueOfFieldInteger", 5}});
    // Each row clicks a button and expects its journal, and the Count spin box follows
    // OperationBlockFirstString. The plain operations move the block by 2, the standard ones by
    // table 15 field 1, read as 5: 0, 2, 7, 9, 14.
    RunTable({
        // Advanced by the line count the page just set (2).
        {"btnDiscountOnSlipDocument", {}, Then(DiscountUpdate(0), {"call DiscountOnSlipDocument=0", "set OperationBlockFirstString=2"}),
         [&] { EXPECT_EQ(Count(), 2); }},
        {"btnStandardDiscountOnSlipDocument", {},
         Then(DiscountUpdate(2), {"call StandardDiscountOnSlipDocument=0", "set RowNumber=1", "set TableNumber=15",
                                  "set FieldNumber=1", "call ReadTable=0", "set OperationBlockFirstString=7"}),
         [&] { EXPECT_EQ(Count(), 7); }},
        {"btnChargeOnSlipDocument", {}, Then(DiscountUpdate(7), {"call ChargeOnSlipDocument=0", "set OperationBlockFirstString=9"}), {}},
        {"btnStandardChargeOnSlipDocument", {},
         Then(DiscountUpdate(9), {"call StandardChargeOnSlipDocument=0", "set RowNumber=1", "set TableNumber=15",
                                  "set FieldNumber=1", "call ReadTable=0", "set OperationBlockFirstString=14"}),
         [&] { EXPECT_EQ(Count(), 14); }},
    });
    // An operation button's tooltip names the driver method it calls.
    EXPECT_EQ(Find<QWidget>("btnChargeOnSlipDocument")->toolTip(), QStringLiteral("ChargeOnSlipDocument"));
}

TEST_F(SlipPageTest, AFailedOperationNeitherAdvancesNorRefreshes)
{
    Open<TfmSlipClose>();
    Driver().setOperationBlockFirstString(4);
    // UpdateObject sends the spin box's 3 as the block line, replacing the 4. The call then fails
    // with 0x4A, so nothing is added, and neither the spin box nor the message list changes.
    Find<QSpinBox>("seCount")->setValue(3);
    reg->Codes("CloseCheckOnSlipDocument", {0x4A});
    Click("btnCloseCheckOnSlipDocument");
    EXPECT_EQ(Driver().ResultCode(), 0x4A);
    EXPECT_EQ(Driver().OperationBlockFirstString(), 3) << "only what UpdateObject set";
    EXPECT_EQ(Count(), 3);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SlipPageTest, StandardOpenWithTableTwelveUnreadableAdvancesByNine)
{
    Open<TfmSlipOpen>();
    reg->Codes("ReadTable", {0x5D});
    Find<QSpinBox>("seCount")->setValue(1);
    Click("btnOpenStandardFiscalSlipDocument");
    // With table 12 unreadable, the standard open advances by 9, from 1 to 10, and the spin box
    // follows.
    EXPECT_EQ(Driver().OperationBlockFirstString(), 10);
    EXPECT_EQ(Count(), 10);
    // "Открытие" advances by the header line + 3.
    Click("btnOpenFiscalSlipDocument");
    // The plain open adds 3 + 3 here, from 10 to 16.
    EXPECT_EQ(Count(), 10 + 3 + 3);
    // Its order: copy type, check type, the offsets, the first line, the copies, then the layout.
    const auto calls = reg->CallsOf("OpenFiscalSlipDocument");
    ASSERT_EQ(calls.size(), 1u);
    // The inputs recorded with the call show what the driver held when OpenFiscalSlipDocument ran.
    EXPECT_EQ(std::get<vontel::Integer>(*calls[0].Input("CopyOffset5")), 7);
    EXPECT_EQ(std::get<vontel::Integer>(*calls[0].Input("FMOffset")), 1);
}

TEST_F(SlipPageTest, PickRowMatchingNoItemSendsZero)
{
    Open<TfmSlipRegistration>();
    // "7 группа" matches no item of the Tax2 row, so 0 is sent; "3 группа" sends 3.
    Vle()->SetValue(Vle()->FindRow(QString::fromUtf8("Налог 2")), QStringLiteral("7 группа"));
    Vle()->SetValue(Vle()->FindRow(QString::fromUtf8("Налог 3")), QString::fromUtf8("3 группа"));
    Click("btnRegistrationOnSlipDocument");
    const auto calls = reg->CallsOf("RegistrationOnSlipDocument");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::get<vontel::Integer>(*calls[0].Input("Tax2")), 0);
    EXPECT_EQ(std::get<vontel::Integer>(*calls[0].Input("Tax3")), 3);
    EXPECT_EQ(std::get<double>(*calls[0].Input("Quantity")), 1.0);
    // Currency holds ten-thousandths, so the default price arrives as 1000000, just as 64.99
    // arrives as 649900 below.
    EXPECT_EQ(std::get<vontel::Currency>(*calls[0].Input("Price")), 1000000);
}

// The quantity and price rows in either decimal separator under either locale; a refusal names the
// row and calls nothing.
TEST_F(SlipPageTest, QuantityAndPriceRowsTakeEitherSeparator)
{
    Open<TfmSlipRegistration>();
    const int quantity = Vle()->FindRow(QString::fromUtf8("Количество"));
    const int price = Vle()->FindRow(QString::fromUtf8("Цена"));
    // Each user locale in turn, with both decimal separators typed into both rows.
    for (const TUserLocale& l : UserLocales()) {
        SCOPED_TRACE(l.name);
        ScopedLocale scope(l.locale);
        for (const char* point : {".", ","}) {
            SCOPED_TRACE(point);
            Vle()->SetValue(quantity, QStringLiteral("1") + QLatin1String(point) + QStringLiteral("5"));
            Vle()->SetValue(price, QStringLiteral("64") + QLatin1String(point) + QStringLiteral("99"));
            reg->Reset();
            Click("btnRegistrationOnSlipDocument");
            const auto calls = reg->CallsOf("RegistrationOnSlipDocument");
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(std::get<double>(*calls[0].Input("Quantity")), 1.5);
            EXPECT_EQ(std::get<vontel::Currency>(*calls[0].Input("Price")), 649900);
            EXPECT_TRUE(dialogs.messages.empty());
        }
        for (const auto& [row, name] : {std::pair{quantity, "Количество"}, std::pair{price, "Цена"}}) {
            const QString kept = Vle()->Value(row);
            // "1.5," carries both separators and is refused: the message names the row, and no
            // call is made.
            Vle()->SetValue(row, QStringLiteral("1.5,"));
            reg->Reset();
            Click("btnRegistrationOnSlipDocument");
            EXPECT_TRUE(reg->CallsOf("RegistrationOnSlipDocument").empty());
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text.toStdString(), std::string("Некорректное значение в поле\r\n\"") + name + '"');
            dialogs.messages.clear();
            // The kept value goes back, so the next row and the next locale start from a valid
            // editor.
            Vle()->SetValue(row, kept);
        }
    }
}

TEST_F(SlipPageTest, ConversionErrorStopsTheOperationAndTheMessageShows)
{
    Open<TfmSlipClose>();
    auto& page = static_cast<TfmSlipClose&>(*this->page);
    // Extended row 5 holds "5x", which cannot convert. No call is made, a message quotes the text,
    // and the button is enabled again.
    Vle()->SetValue(page.ExRow(5), QStringLiteral("5x"));
    Click("btnCloseCheckOnSlipDocument");
    EXPECT_TRUE(reg->CallsOf("CloseCheckOnSlipDocument").empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages.front().text.contains(QStringLiteral("5x")));
    EXPECT_TRUE(Find<QWidget>("btnCloseCheckOnSlipDocument")->isEnabled());
    // Blanks around an extended value are no error.
    dialogs.messages.clear();
    Vle()->SetValue(page.ExRow(5), QStringLiteral(" 5 "));
    Click("btnCloseCheckOnSlipDocument");
    EXPECT_TRUE(dialogs.messages.empty());
}

// The whole buffer read on the virtual register ends on its end code, which it describes.
TEST_F(SlipPageTest, TheWholeReportBufferEndsOnACodeTheRegisterDescribes)
{
    // The virtual register's buffer is empty here. The whole-buffer read ends on 209, with the
    // register's own description of that code.
    UseVirtualRegister();
    Open<TfmReportBuffer>();
    Click("btnReadAll");
    EXPECT_EQ(Driver().ResultCode(), 209);
    EXPECT_EQ(vontel::ToUtf8(Driver().ResultCodeDescription()), "Нет данных в буфере отчета");
}

TEST_F(SlipPageTest, LeavingWithoutADriverObjectCreatesNone)
{
    // Each page is shown, refreshed and left with no driver object, and none may create one.
    ShowAndLeaveWithoutDriver<TfmSlipClose>();
    ShowAndLeaveWithoutDriver<TfmSlipConfigure>();
    ShowAndLeaveWithoutDriver<TfmSlipBuffer>();
    ShowAndLeaveWithoutDriver<TfmSlipPrintEject>();
}

TEST_F(SlipPageTest, LoadFromTablesChangesOnlyTheExtendedRowsItReads)
{
    auto& page = Open<TfmSlipOpen>();
    const QStringList before = Values();
    // The table has 3 fields: field 1 reads 9, field 2 fails with 0x33 and field 3 reads 8, so
    // only extended rows 0 and 2 change.
    reg->Answer("GetTableStruct", 0, {{"FieldNumber", 3}});
    reg->Answer("ReadTable", 0, {{"ValueOfFieldInteger", 9}});
    reg->Answer("ReadTable", 0x33);
    reg->Answer("ReadTable", 0, {{"ValueOfFieldInteger", 8}});
    Click("btnLoadFromTables");
    QStringList expected = before;
    expected[page.ExRow(0)] = QStringLiteral("9");
    expected[page.ExRow(2)] = QStringLiteral("8");
    EXPECT_EQ(Values(), expected);
    // The driver's result code is that of the last call, 0, even though a read in the middle
    // failed.
    EXPECT_EQ(Driver().ResultCode(), 0) << "the last read";
    // Not stored until the operator edits a cell.
    EXPECT_EQ(TestParams().SlipOpen(), before);
    Edit(page.ExRow(3), QStringLiteral("2"));
    expected[page.ExRow(3)] = QStringLiteral("2");
    EXPECT_EQ(TestParams().SlipOpen(), expected);
}

TEST_F(SlipPageTest, StoreRoundTripWithSeparatorRows)
{
    auto& page = Open<TfmSlipDiscountCharge>();
    const QStringList& stored = TestParams().SlipDiscountCharge();
    // The store is filled from the page's rows at start. It holds an empty first row, an empty
    // separator just before the first extended row, and the last extended default "1".
    ASSERT_EQ(stored.size(), Vle()->rowCount()) << "stored at start, no trailing empty line";
    EXPECT_EQ(stored.front(), QString());
    EXPECT_EQ(stored[page.ExRow(0) - 1], QString()) << "the separator before the extended rows";
    EXPECT_EQ(stored.back(), QStringLiteral("1"));
    Edit(1, QStringLiteral("250"));
    // An edit reaches the store at once.
    EXPECT_EQ(TestParams().SlipDiscountCharge()[1], QStringLiteral("250"));
    // Without a stored file, the defaults come back.
    Click("btnDefaults");
    // The defaults button brings back 100 at row 1 and keeps the same row count.
    EXPECT_EQ(Vle()->Value(1), QStringLiteral("100"));
    EXPECT_EQ(Vle()->rowCount(), stored.size());
}

TEST_F(SlipPageTest, StoredTextRestoresOnlyWithTheRightLineCount)
{
    QStringList close;
    StoreLoaded([&](TTestParams& p) {
        // Registration with one line too few: ignored.
        p.SlipRegistration() = QStringList(10, QStringLiteral("5"));
        // The closing list's 122 lines are 2 + 10 + 110, with empty separators at 0 and 11, which
        // matches the page's rows, so it is restored whole.
        close = QStringList(2 + 10 + 110, QStringLiteral("3"));
        close[0] = close[11] = QString();
        p.SlipClose() = close;
    });
    Open<TfmSlipRegistration>();
    // Row 1 shows its default 1, because the ten stored lines are ignored.
    EXPECT_EQ(Vle()->Value(1), QStringLiteral("1"));
    Open<TfmSlipClose>();
    EXPECT_EQ(Values(), close);
    // The defaults button brings the defaults back over a stored text too, and the store follows.
    Edit(1, QStringLiteral("77"));
    Click("btnDefaults");
    EXPECT_EQ(Vle()->Value(1), QStringLiteral("100"));
    EXPECT_EQ(Vle()->rowCount(), close.size());
    // After the defaults, the store matches the editor again.
    EXPECT_EQ(TestParams().SlipClose(), Values());
}

TEST_F(SlipPageTest, ConfigurationDefaultsOverAStoredText)
{
    // 202 lines, 3 rows plus 199 intervals, so the stored text is restored and row 0 shows 5.
    StoreLoaded([](TTestParams& p) { p.SlipConfigure() = QStringList(3 + 199, QStringLiteral("5")); });
    Open<TfmSlipConfigure>();
    EXPECT_EQ(Vle()->Value(0), QStringLiteral("5"));
    Click("btnDefaults");
    ASSERT_EQ(Vle()->rowCount(), 3 + 199);
    // The defaults put 0 in row 0 and 24 in each interval row, the last of them at
    // IntervalRow(199), row 201.
    EXPECT_EQ(Vle()->Value(0), QStringLiteral("0"));
    EXPECT_EQ(Vle()->Value(TfmSlipConfigure::IntervalRow(199)), QStringLiteral("24"));
    EXPECT_EQ(TestParams().SlipConfigure(), Values());
}

TEST_F(SlipPageTest, ConfigurationRowsAndIntervals)
{
    Open<TfmSlipConfigure>();
    ASSERT_EQ(Vle()->rowCount(), 3 + 199);
    // Row 3, IntervalRow(1), is the first interval, and row 201 is the last.
    EXPECT_EQ(Vle()->Key(3), QString::fromUtf8("Межстрочный интервал между строками: 1 и 2"));
    EXPECT_EQ(Vle()->Key(201), QString::fromUtf8("Межстрочный интервал между строками: 199 и 200"));
    Vle()->SetValue(0, QStringLiteral("210"));
    Vle()->SetValue(2, QStringLiteral("180"));
    Vle()->SetValue(TfmSlipConfigure::IntervalRow(1), QStringLiteral(" 30"));
    Vle()->SetValue(TfmSlipConfigure::IntervalRow(199), QStringLiteral("255"));
    Click("btnConfigureSlipDocument");
    const auto calls = reg->CallsOf("ConfigureSlipDocument");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::get<vontel::Integer>(*calls[0].Input("SlipDocumentWidth")), 210);
    // Row 2's "180" goes out as PrintingAlignment 2.
    EXPECT_EQ(std::get<vontel::Integer>(*calls[0].Input("PrintingAlignment")), 2);
    const std::string intervals = vontel::TextToBytes(std::get<vontel::Text>(*calls[0].Input("SlipStringIntervals")));
    ASSERT_EQ(intervals.size(), 199u);
    // " 30" is trimmed to 30, interval 2 keeps its default 24, and 255 stays a single byte.
    EXPECT_EQ(intervals[0], 30);
    EXPECT_EQ(intervals[1], 24);
    EXPECT_EQ(static_cast<unsigned char>(intervals[198]), 255);
    // The standard configuration is one call with nothing set.
    RunTable({{"btnConfigureStandardSlipDocument", {}, {"call ConfigureStandardSlipDocument=0"}, {}}});
}

TEST_F(SlipPageTest, SlipBufferButtons)
{
    Open<TfmSlipBuffer>();
    auto* memo = Find<QPlainTextEdit>("memTextForPrinting");
    // The rows run in order, so the string number 4 set in the first still stands in the second.
    RunTable({
        {"btnFillString", [&] { Find<QSpinBox>("seStringNumber")->setValue(4); },
         {"set StringNumber=4", "set StringForPrinting=Строка для печати", "call FillSlipDocumentWithUnfiscalInfo=0"}, {}},
        {"btnClearString", {}, {"set StringNumber=4", "set StringForPrinting=Строка для печати", "call ClearSlipDocumentBufferString=0"}, {}},
        {"btnClearBuffer", {}, {"call ClearSlipDocumentBuffer=0"}, {}},
        // An empty memo fills nothing.
        {"btnFillBuffer", {}, {}, {}},
        {"btnFillBuffer", [&] { memo->setPlainText(QStringLiteral("a\nb\nc\n")); },
         {"set StringNumber=1", "set StringForPrinting=a", "call FillSlipDocumentWithUnfiscalInfo=0", "set StringNumber=2",
          "set StringForPrinting=b", "call FillSlipDocumentWithUnfiscalInfo=0", "set StringNumber=3",
          "set StringForPrinting=c", "call FillSlipDocumentWithUnfiscalInfo=0"},
         [&] { EXPECT_EQ(Find<QLabel>("lblStringCount")->text(), QStringLiteral("3")); }},
        {"btnFillText", [&] { Find<QSpinBox>("seLineCount")->setValue(3); }, {},
         [&] {
             EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("Текстовая строка 1\nТекстовая строка 2\nТекстовая строка 3"));
             EXPECT_EQ(Find<QLabel>("lblStringCount")->text(), QStringLiteral("3"));
         }},
        {"btnFillText", [&] { Find<QSpinBox>("seLineCount")->setValue(0); }, {},
         [&] {
             EXPECT_TRUE(memo->toPlainText().isEmpty());
             EXPECT_EQ(Find<QLabel>("lblStringCount")->text(), QStringLiteral("0"));
         }},
    });
    // The first failure stops the filling.
    memo->setPlainText(QStringLiteral("a\nb\nc"));
    reg->Codes("FillSlipDocumentWithUnfiscalInfo", {0, 0x33});
    Click("btnFillBuffer");
    // One call came from btnFillString and three from the earlier filled memo; two come now. The
    // second of these fails with 0x33 and ends the filling before "c".
    EXPECT_EQ(reg->CallsOf("FillSlipDocumentWithUnfiscalInfo").size(), 1u + 3u + 2u);
}

TEST_F(SlipPageTest, PrintAndEjectButtons)
{
    Open<TfmSlipPrintEject>();
    // Print sends the defaults, InfoType 2 and the clear flag set, and resets the block from 12 to
    // 0. Reprint resets it from 5 to 0, and Eject sends combo index 2 as the direction.
    RunTable({
        {"btnPrintSlipDocument", [&] { Driver().setOperationBlockFirstString(12); },
         {"set InfoType=2", "set IsClearUnfiscalInfo=True", "call PrintSlipDocument=0",
          "set OperationBlockFirstString=0"},
         {}},
        {"btnReprintSlipDocument", [&] { Driver().setOperationBlockFirstString(5); },
         {"call ReprintSlipDocument=0", "set OperationBlockFirstString=0"}, {}},
        {"btnEjectSlipDocument", [&] { Find<QComboBox>("cbEjectDirection")->setCurrentIndex(2); },
         {"set EjectDirection=2", "call EjectSlipDocument=0"}, {}},
    });
    // "Печатать" resets the block line only when the print succeeded.
    Find<QCheckBox>("chkIsClearUnfiscalInfo")->setChecked(false);
    Find<QComboBox>("cbInfoType")->setCurrentIndex(0);
    Driver().setOperationBlockFirstString(12);
    reg->Codes("PrintSlipDocument", {0x50});
    journal->clear();
    Click("btnPrintSlipDocument");
    // The journal writes the scripted 0x50 as 80, and the block line stays at 12.
    EXPECT_EQ(Taken(), (std::vector<std::string>{"set InfoType=0", "set IsClearUnfiscalInfo=False", "call PrintSlipDocument=80"}));
    EXPECT_EQ(Driver().OperationBlockFirstString(), 12);
}

TEST_F(SlipPageTest, ReportButtonsCallOneMethodEach)
{
    Open<TfmReports>();
    const std::pair<const char*, const char*> buttons[] = {
        {"btnOpenSession", "OpenSession"},
        {"btnPrintReportWithCleaning", "PrintReportWithCleaning"},
        {"btnPrintReportWithoutCleaning", "PrintReportWithoutCleaning"},
        {"btnPrintDepartmentReport", "PrintDepartmentReport"},
        {"btnPrintTaxReport", "PrintTaxReport"},
        {"btnPrintOperationReg", "PrintOperationReg"},
        {"btnPrintZReportInBuffer", "PrintZReportInBuffer"},
        {"btnPrintZReportFromBuffer", "PrintZReportFromBuffer"},
        {"btnPrintCashierReport", "PrintCashierReport"},
        {"btnPrintHourlyReport", "PrintHourlyReport"},
        {"btnPrintWareReport", "PrintWareReport"},
    };
    std::vector<Row> rows;
    for (auto [button, method] : buttons) {
        // Each method is scripted to fail with 0x4A, journaled as 74. Every button still makes its
        // one call, and the next row runs.
        reg->Codes(method, {0x4A}); // failures are only shown
        rows.push_back({button, {}, {std::string("call ") + method + "=74"}, {}});
    }
    RunTable(rows);
}

class ReportBufferPageTest : public PageTest {
protected:
    QString Memo() { return Find<QPlainTextEdit>("Memo")->toPlainText(); }
};

TEST_F(ReportBufferPageTest, OneLineAsItStandsWhateverTheResult)
{
    Open<TfmReportBuffer>();
    Find<QPlainTextEdit>("Memo")->setPlainText(QStringLiteral("old"));
    // A single line is shown as read, even with code 209 returned alongside it; clearing the
    // buffer then empties the memo.
    reg->Answer("ReadReportBufferLine", 209, {{"StringForPrinting", FromUtf8("AB")}});
    RunTable({{"btnReadLine",
               [&] {
                   Find<QSpinBox>("seDocumentNumber")->setValue(3);
                   Find<QSpinBox>("seLineNumber")->setValue(4);
               },
               {"set DocumentNumber=3", "set LineNumber=4", "set PrintBufferFormat=0", "call ReadReportBufferLine=209"},
               [&] { EXPECT_EQ(Memo(), QStringLiteral("AB")); }},
              {"btnClearReportBuffer", {}, {"call ClearReportBuffer=0"}, [&] { EXPECT_TRUE(Memo().isEmpty()); }}});
}

TEST_F(ReportBufferPageTest, WholeBufferAndAnEmptyOne)
{
    Open<TfmReportBuffer>();
    // Every read fails with 209: one call is made and nothing reaches the memo.
    reg->Codes("ReadReportBufferLine", {209});
    Click("btnReadAll");
    EXPECT_TRUE(Memo().isEmpty());
    EXPECT_EQ(reg->CallsOf("ReadReportBufferLine").size(), 1u);
    reg->Reset();
    reg->Answer("ReadReportBufferLine", 0, {{"StringForPrinting", FromUtf8("AB")}});
    reg->Answer("ReadReportBufferLine", 209);
    Click("btnReadAll");
    // The default format 0 shows the bytes in hex after the report header, and the end code stays
    // the result. Afterwards Stop is off and Read all is on again.
    EXPECT_EQ(Memo(), QString::fromUtf8("<Отчет №0>\n41 42 "));
    EXPECT_EQ(Driver().ResultCode(), 209);
    EXPECT_FALSE(Find<QWidget>("btnStop")->isEnabled());
    EXPECT_TRUE(Find<QWidget>("btnReadAll")->isEnabled());
}

TEST_F(ReportBufferPageTest, StopMidReportWithOnlyStopEnabled)
{
    Open<TfmReportBuffer>();
    Find<QComboBox>("cbPrintBufferFormat")->setCurrentIndex(2);
    reg->Answer("ReadReportBufferLine", 0, {{"StringForPrinting", FromUtf8("line")}});
    reg->Answer("ReadReportBufferLine", 0, {{"StringForPrinting", FromUtf8("line 2")}});
    reg->Answer("ReadReportBufferLine", 209);
    bool onlyStop = false;
    // The zero-delay timer fires while the read is running, so the page must process events
    // between reads. It records that only Stop is enabled and clicks it.
    QTimer::singleShot(0, page.get(), [&] {
        onlyStop = Find<QWidget>("btnStop")->isEnabled() && !Find<QWidget>("btnReadReport")->isEnabled() &&
                   !Find<QWidget>("btnReadLine")->isEnabled() && !Find<QWidget>("btnClearReportBuffer")->isEnabled();
        Click("btnStop");
    });
    Click("btnReadReport");
    EXPECT_TRUE(onlyStop);
    // The stop comes after the first line, so the memo holds that line and the interruption
    // marker, and only one read was made.
    EXPECT_EQ(Memo(), QString::fromUtf8("line\n<Прервано пользователем>"));
    EXPECT_EQ(reg->CallsOf("ReadReportBufferLine").size(), 1u);
    EXPECT_FALSE(Find<QWidget>("btnStop")->isEnabled());
    EXPECT_TRUE(Find<QWidget>("btnReadReport")->isEnabled());
}


// The reports and the report buffer of the virtual register: a Z report kept in the buffer instead
// of printed, read back by report and line in the three formats, then cleared.
TEST_F(ReportBufferPageTest, ZReportInTheVirtualRegistersBuffer)
{
    UseVirtualRegister();
    Open<TfmReports>();
    // A session is opened and then a Z report is kept in the buffer; both must succeed on the
    // virtual register.
    Click("btnOpenSession");
    ASSERT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
    Click("btnPrintZReportInBuffer");
    ASSERT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());

    Open<TfmReportBuffer>();
    Find<QComboBox>("cbPrintBufferFormat")->setCurrentIndex(2);
    Click("btnReadAll");
    const QStringList lines = Memo().split(u'\n');
    ASSERT_GE(lines.size(), 2);
    // In format 2 the memo opens with the first report's header.
    EXPECT_EQ(lines[0], QString::fromUtf8("<Отчет №0>"));
    EXPECT_EQ(lines[1], QStringLiteral("  1")) << "only the ASCII of the closing line";
    // Format 0: the bytes in hex.
    Find<QComboBox>("cbPrintBufferFormat")->setCurrentIndex(0);
    Click("btnReadReport");
    // Format 0 starts the memo with the first line's bytes in hex, each followed by a blank.
    EXPECT_TRUE(Memo().startsWith(QStringLiteral("C7 C0 CA D0 DB D2 C8 C5 20 "))) << Memo().toStdString();
    Click("btnClearReportBuffer");
    Click("btnReadAll");
    EXPECT_TRUE(Memo().isEmpty());
    // After clearing, the whole read finds nothing and ends on 209.
    EXPECT_EQ(Driver().ResultCode(), 209);
}

} // namespace
} // namespace quorbin::testing
