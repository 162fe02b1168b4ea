// "Штрихкод", "Штрихкод 2", "2D штрихкод" and "PDF417" offscreen against a scripted register: per
// button the properties set in order and the calls, the cut and width tests in each page's order.
#include "PageFixture.h"
#include "TempFolder.h"
#include "fmu2DBarcode.h"
#include "fmuPDF417.h"
#include "fmuPrintBarcode.h"
#include "fmuPrintBarcodePrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include <fstream>

#include <sys/stat.h>

namespace quorbin::testing {
namespace {

// Adds helpers to the page fixture: ticking check boxes by name, pulling out the call names, and
// recording the requested pauses.
class BarcodePagesTest : public PageTest {
protected:
    void Tick(const char* name, bool on) { Find<QCheckBox>(name)->setChecked(on); }
    // Keeps only the lines that start with "call " and cuts out the name, so "call PrintLine=0"
    // becomes PrintLine.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> out;
        for (const std::string& line : Taken())
            if (line.rfind("call ", 0) == 0) out.push_back(line.substr(5, line.find('=') - 5));
        return out;
    }
    // Filled by the lambdas given to SetPause, so the tests check the pause order without
    // sleeping.
    std::vector<int> pauses;
};

// LineNumber 100, BarWidth 2 and the BarCode text are the values the form's controls start with.
TEST_F(BarcodePagesTest, BarcodeButtonsWithoutCutOrWidthTestMakeOneCall)
{
    auto& p = Open<TfmPrintBarcode>();
    p.SetPause([this](int ms) { pauses.push_back(ms); });
    Tick("chbCut", false);
    Find<QComboBox>("cbBarcodeType")->setCurrentIndex(3);
    Find<QComboBox>("cbAlignment")->setCurrentIndex(2);
    Find<QComboBox>("cbPrintText")->setCurrentIndex(1);
    const std::string data = "set BarCode=12345678901234567890";
    RunTable({
        {"btnPrintGraph", {},
         {"set UseReceiptRibbon=True", "set LineNumber=100", "set FirstLineNumber=1", data, "set BarcodeType=3",
          "set BarWidth=2", "set BarcodeAlignment=2", "set PrintBarcodeText=1", "call PrintBarcodeGraph=0"}, {}},
        {"btnPrintLine", {},
         {"set UseReceiptRibbon=True", "set LineNumber=100", data, "set BarcodeType=3", "set BarWidth=2",
          "set BarcodeAlignment=2", "set PrintBarcodeText=1", "set LineSwapBytes=False", "call PrintBarcodeLine=0"}, {}},
        {"btnPrintEAN13", {}, {data, "call PrintBarCode=0"}, {}},
    });
    // Neither follow-up step ran, so no pause was requested.
    EXPECT_TRUE(pauses.empty());
}

TEST_F(BarcodePagesTest, BarcodeWidthTestsComeBeforeTheCutWithPausesAround)
{
    auto& p = Open<TfmPrintBarcode>();
    p.SetPause([this](int ms) { pauses.push_back(ms); });
    Tick("chbPrintMaxWidth", true);
    // GetFontMetrics answers with a PrintWidth of 576, which the line test turns into 72 bytes.
    reg->Answer("GetFontMetrics", 0, {{"PrintWidth", 576}});
    // Only the width test is ticked here, yet FeedDocument and CutCheck still follow, so the cut
    // box starts ticked on this form.
    Click("btnPrintGraph");
    std::vector<std::string> expected = {"PrintBarcodeGraph"};
    for (int i = 0; i < 10; ++i) expected.push_back("LoadLineData");
    for (const char* c : {"Draw", "FeedDocument", "CutCheck"}) expected.push_back(c);
    EXPECT_EQ(Calls(), expected);
    // For the graphics run, the pauses are the fixed 100 ms before the lines are loaded, then one
    // before the cut and one after it.
    EXPECT_EQ(pauses, (std::vector<int>{100, 100, 100}));
    pauses.clear();
    Click("btnPrintEAN13");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PrintBarCode", "GetFontMetrics", "PrintLine", "FeedDocument", "CutCheck"}));
    // For the EAN-13 run, the pauses are one after the line test, one before the cut and one after
    // it.
    EXPECT_EQ(pauses, (std::vector<int>{100, 100, 100}));
    // A failed barcode skips the width test and the cut.
    reg->Codes("PrintBarcodeLine", {0x33});
    Click("btnPrintLine");
    EXPECT_EQ(Calls(), std::vector<std::string>{"PrintBarcodeLine"});
}

TEST_F(BarcodePagesTest, PrinterBarcodeCutsBeforeTheWidthTest)
{
    auto& p = Open<TfmPrintBarcodePrinter>();
    p.SetPause([this](int ms) { pauses.push_back(ms); });
    auto* types = Find<QComboBox>("cbBarcodeType");
    // The list has one entry for each of the 18 table rows, and the last one shows CODE32.
    ASSERT_EQ(types->count(), 18);
    EXPECT_EQ(types->itemText(17).toStdString(), "CODE32");
    types->setCurrentIndex(17);
    Find<QSpinBox>("seHRIFont")->setValue(2);
    Find<QSpinBox>("seHRIPosition")->setValue(1);
    Click("btnPrint");
    const auto lines = Taken();
    // The first seven lines are the common parameters from SetCommonParams, then index 17 sent as
    // type code 20.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
              (std::vector<std::string>{"set LineNumber=100", "set BarWidth=2", "set HRIPosition=1", "set FontType=2",
                                        "set BarcodeType=20", "set BarCode=12345678901234567890",
                                        "call PrintBarcodeUsingPrinter=0"}));
    // Taken drained the first click, so only this click's calls are listed: the cut, then the line
    // test. The pause list is not cleared, so it holds one after-cut pause from each click.
    Click("btnPrint");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PrintBarcodeUsingPrinter", "FeedDocument", "CutCheck", "GetFontMetrics",
                                                 "PrintLine"}));
    EXPECT_EQ(pauses, (std::vector<int>{100, 100}));
}

TEST_F(BarcodePagesTest, PrintAllGivesSeventeenBarcodesAndNeverCode32)
{
    Open<TfmPrintBarcodePrinter>();
    Tick("chbCut", false);
    Tick("chbPrintMaxWidth", false);
    Click("btnPrintAll");
    const auto lines = Taken();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{"set LineNumber=100", "set BarWidth=2", "set HRIPosition=0", "set FontType=0"}));
    // Each sample prints both the separator and its caption with PrintString, so 17 barcodes make
    // 34 prints.
    int separators = 0, prints = 0, barcodes = 0;
    for (const std::string& line : lines) {
        separators += line == "set StringForPrinting=-----------------------------------";
        prints += line == "call PrintString=0";
        barcodes += line == "call PrintBarcodeUsingPrinter=0";
        EXPECT_NE(line, "set BarcodeType=20");
    }
    EXPECT_EQ(separators, 17);
    EXPECT_EQ(prints, 34);
    EXPECT_EQ(barcodes, 17);
    // Four common lines plus seven per sample: two strings each set and printed, then the type,
    // the data and the barcode call.
    EXPECT_EQ(lines.size(), 4u + 17 * 7);
}

TEST_F(BarcodePagesTest, TwoDimensionalCaptionsFollowTheType)
{
    Open<Tfm2DBarcode>();
    auto* types = Find<QComboBox>("cbBarcodeType");
    const std::vector<std::vector<std::string>> captions = {
        {"Количество столбцов:", "Количество рядов:", "Ширина:", "Высота:", "Ур. коррекц. ошибок:"},
        {"Схема кодирования:", "Поворот:", "Размер точки:", "Размер символа:", "Не используется"},
        {"Схема кодирования:", "Не используется", "Размер точки:", "Размер символа:", "Ур. коррекц. ошибок:"},
        {"Версия, 0=авто:", "Маска, 0=авто:", "Размер точки, 3-8:", "Не используется", "Ур. коррекц. ошибок, 0-3:"},
        {"Версия, 0=авто:", "Маска, 0=авто:", "Размер точки, 3-8:", "Не используется", "Ур. коррекц. ошибок, 0-3:"},
    };
    ASSERT_EQ(types->count(), 5);
    EXPECT_EQ(types->itemText(4).toStdString(), "ЕГАИС");
    for (int t = 0; t < 5; ++t) {
        // Changing the index fires UpdateCaptions through the connected signal.
        types->setCurrentIndex(t);
        for (int i = 0; i < 5; ++i) {
            const std::string name = "lblParameter" + std::to_string(i + 1);
            EXPECT_EQ(Find<QLabel>(name.c_str())->text().toStdString(), captions[t][i]) << t << " " << i;
        }
    }
}

TEST_F(BarcodePagesTest, TwoDimensionalDataIsLoadedThenPrinted)
{
    auto& p = Open<Tfm2DBarcode>();
    // This starting status comes from the form.
    EXPECT_EQ(Find<QLabel>("lblStatus")->text().toStdString(), "Файл не открыт");
    // 65 bytes make two blocks: 64 bytes, then one byte.
    p.SetData(std::string(65, 'A'));
    EXPECT_EQ(Find<QLabel>("lblStatus")->text().toStdString(), "Файл открыт, длина 65 байт");
    Find<QSpinBox>("seStartBlock")->setValue(7);
    // A failed block leaves the two fields as they were.
    reg->Codes("LoadBlockData", {0, 0x33, 0});
    Click("btnLoad");
    EXPECT_EQ(Find<QSpinBox>("seStartBlock")->value(), 7);
    EXPECT_EQ(Find<QSpinBox>("seDataLength")->value(), 0);
    // Throws away the lines from the failed attempt.
    Taken();
    Click("btnLoad");
    const auto lines = Taken();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[4], "set BlockType=0");
    EXPECT_EQ(lines[5], "set BlockNumber=1");
    EXPECT_EQ(lines[6], "set BlockDataHex=41 ");
    EXPECT_EQ(Find<QSpinBox>("seStartBlock")->value(), 0);
    EXPECT_EQ(Find<QSpinBox>("seDataLength")->value(), 65);
    // Index 4 is ЕГАИС with code 131. Parameters 3 and 5 carry the form's starting values, 6 and
    // 2.
    Find<QComboBox>("cbBarcodeType")->setCurrentIndex(4);
    RunTable({{"btnPrint", {},
               {"set BarcodeType=131", "set BarcodeDataLength=65", "set BarcodeStartBlockNumber=0",
                "set BarcodeParameter1=0", "set BarcodeParameter2=0", "set BarcodeParameter3=6",
                "set BarcodeParameter4=0", "set BarcodeParameter5=2", "set BarcodeAlignment=0", "set DelayedPrint=False",
                "call Print2DBarcode=0"},
               {}}});
}

TEST_F(BarcodePagesTest, TwoDimensionalFileOver65535BytesIsRefused)
{
    auto& p = Open<Tfm2DBarcode>();
    p.SetData("old");
    lorvik::testing::TempFolder dir;
    const std::string file = dir / "big.bin";
    // 65536 bytes is one more than kMaxData, so the size check refuses the file before any read.
    std::ofstream(file, std::ios::binary) << std::string(65536, 'x');
    dialogs.fileNames.push_back(QString::fromStdString(file));
    Click("btnOpen");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The refusal message names the field that sets the limit.
    EXPECT_TRUE(dialogs.messages[0].text.contains(QString::fromUtf8("\"Длина данных:\"")));
    // A device or a pipe nobody writes tells no size: refused at once, never waited on.
    const std::string fifo = dir / "fifo.bin";
    // Uses POSIX mkfifo, with mode 0600 so only the owner can open the fifo.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& refused : {std::string("/dev/zero"), fifo}) {
        SCOPED_TRACE(refused);
        dialogs.messages.clear();
        dialogs.fileNames.push_back(QString::fromStdString(refused));
        Click("btnOpen");
        ASSERT_EQ(dialogs.messages.size(), 1u);
        // These two are refused by the read rather than the size check, and the message names the
        // path.
        EXPECT_TRUE(dialogs.messages[0].text.contains(QString::fromStdString(refused)));
    }
    // Each refusal kept the data set at the start, which is three bytes.
    EXPECT_EQ(Find<QLabel>("lblStatus")->text().toStdString(), "Файл открыт, длина 3 байт");
}

TEST_F(BarcodePagesTest, Pdf417SendsTheFileWithItsParameters)
{
    auto& p = Open<TfmPDF417>();
    // The column index is sent unchanged as parameter 1. Height index 6 becomes 8.
    Find<QComboBox>("cbColumns")->setCurrentIndex(30);
    Find<QComboBox>("cbSymbolHeight")->setCurrentIndex(6);
    Tick("chbCut", false);
    RunTable({
        // No file: empty data.
        {"btnPrint", {},
         {"set BarcodeType=0", "set BlockDataHex=", "set BarcodeParameter1=30", "set BarcodeParameter2=0",
          "set BarcodeParameter3=3", "set BarcodeParameter4=8", "set BarcodeParameter5=0", "set BarcodeAlignment=0",
          "call LoadAndPrint2DBarcode=0"},
         {}},
        {"btnCut", {},
         {"set UseJournalRibbon=False", "set UseReceiptRibbon=True", "set UseSlipDocument=False", "set StringQuantity=10",
          "call FeedDocument=0", "set CutType=True", "call CutCheck=0"},
         {}},
    });
    p.SetData("AB");
    Tick("chbCut", true);
    // With AB loaded and the cut ticked, the hex holds two spaced bytes and the run ends with the
    // cut.
    Click("btnPrint");
    const auto lines = Taken();
    EXPECT_EQ(lines[1], "set BlockDataHex=41 42 ");
    EXPECT_EQ(lines.back(), "call CutCheck=0");
}

} // namespace
} // namespace quorbin::testing
