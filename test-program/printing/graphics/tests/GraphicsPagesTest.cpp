// "Изображение", "Изображение из файла" and "Линия" offscreen against a scripted register: per
// button the properties set in order and the method, the operator's question after a failed load.
#include "Application.h"
#include "GraphicsData.h"
#include "PageFixture.h"
#include "TempFolder.h"
#include "fmuPrintImage.h"
#include "fmuPrintImage2.h"
#include "fmuPrintLine.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>

#include <fstream>

namespace quorbin::testing {
namespace {

using vontel::BytesToText;
using vontel::ToUtf8;

// The property sets of the five ribbon boxes at their defaults, in the order the print commands
// send them.
const std::vector<std::string> kFlags = {"set UseReceiptRibbon=True", "set UseJournalRibbon=True",
                                         "set UseSlipDocument=True", "set DelayedPrint=False", "set UseSlipCheck=False"};

// a is taken by value, so each Join builds a new list from its own copy.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Row r is black at column r % width, so each row holds one dot.
QImage Picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    for (int r = 0; r < height; ++r) image.setPixel(r % width, r, qRgb(0, 0, 0));
    return image;
}

class GraphicsPagesTest : public PageTest {
protected:
    int Spin(const char* name) { return Find<QSpinBox>(name)->value(); }
};

TEST_F(GraphicsPagesTest, ImagePrintButtons)
{
    Open<TfmPrintImage>();
    // Vertical scale 2 and slip check on, so the scale and the fifth flag differ from the
    // defaults; the range stays 1 to 200.
    Find<QSpinBox>("edtVertScale")->setValue(2);
    Find<QCheckBox>("chbSlipCheck")->setChecked(true);
    std::vector<std::string> flags = kFlags;
    flags[4] = "set UseSlipCheck=True";
    const std::vector<std::string> range = {"set FirstLineNumber=1", "set LastLineNumber=200"};
    const std::vector<std::string> scale = {"set VertScale=2", "set HorizScale=1"};
    // Draw sends only the range, while the other three prints send the flags first; a load button
    // or a conversion with no picture sends nothing.
    RunTable({
        {"btnDraw", {}, Join(range, {"call Draw=0"}), {}},
        {"btnDrawEx", {}, Join(Join(flags, range), {"call DrawEx=0"}), {}},
        {"btnDrawScale", {}, Join(Join(Join(flags, range), scale), {"call DrawScale=0"}), {}},
        {"btnPrint512", {}, Join(Join(Join(flags, range), scale), {"call PrintGraphics512=0"}), {}},
        // Without a picture the loaders and conversions do nothing.
        {"btnLoadImage", {}, {}, {}},
        {"btnMonochrome1", {}, {}, {}},
    });
}

TEST_F(GraphicsPagesTest, OpenFileShowsTheSizeAndTakesTheFirstDrawLine)
{
    auto& p = Open<TfmPrintImage>();
    lorvik::testing::TempFolder dir;
    const std::string file = dir / "picture.bmp";
    ASSERT_TRUE(Picture(24, 5).save(QString::fromStdString(file), "BMP"));
    // The first read answers 0 with value 7; the next read fails with code 0x37, shown in the
    // table as 55.
    reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", 7}});
    reg->Codes("ReadModelParamValue", {0x37});
    // One file name for each click of btnOpen.
    dialogs.fileNames = {QString::fromStdString(file), QString::fromStdString(file)};
    RunTable({
        {"btnOpen", {}, {"set ModelParamNumber=27", "call ReadModelParamValue=0"},
         [&] {
             EXPECT_EQ(Find<QLabel>("lblImageSize")->text().toStdString(), "24x5");
             EXPECT_EQ(Spin("seFirstLineNumber"), 7);
             EXPECT_EQ(Spin("seLastLineNumber"), 11);
             // The dots survive the round trip through the BMP file.
             EXPECT_EQ(GetLineData(p.Picture(), 2, 0, true), GetLineData(Picture(24, 5), 2, 0, true));
         }},
        // The parameter cannot be read: the line numbers stay.
        {"btnOpen", [&] { Find<QSpinBox>("seFirstLineNumber")->setValue(3); }, {"set ModelParamNumber=27", "call ReadModelParamValue=55"},
         [&] { EXPECT_EQ(Spin("seFirstLineNumber"), 3); }},
    });
    // A file that is no picture: the error reaches a box, the picture stays.
    const std::string bad = dir / "bad.bmp";
    // Text under a .bmp name: the reader fails and OpenFile throws.
    std::ofstream(bad) << "not a bitmap";
    dialogs.fileNames = {QString::fromStdString(bad)};
    Click("btnOpen");
    // The error is shown once and names the file; the 24-column picture from before stays.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("bad.bmp")));
    EXPECT_EQ(p.Picture().width(), 24);
}

TEST_F(GraphicsPagesTest, AFailedLoadAsksWhetherToGoOn)
{
    auto& p = Open<TfmPrintImage>();
    p.SetPicture(Picture(8, 3));
    common::SetApplicationTitle(QStringLiteral("Тест драйвера"));
    // Row 2 fails with 0x50, code 80; Yes resends it, making four calls for three rows.
    reg->Codes("LoadLineData", {0, 0x50, 0});
    dialogs.answers = {QMessageBox::Yes};
    Click("btnLoadImage");
    EXPECT_EQ(reg->CallsOf("LoadLineData").size(), 4u);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The question carries the application title and the register's description of code 80.
    EXPECT_EQ(dialogs.messages[0].title.toStdString(), "Тест драйвера");
    EXPECT_EQ(dialogs.messages[0].text.toStdString(), "Error 80: Идет печать предыдущей команды\n\rContinue?");
    // WithProgress hid the bar again after the load returned.
    EXPECT_TRUE(Find<QProgressBar>("ProgressBar")->isHidden());
}

TEST_F(GraphicsPagesTest, ImageLoadButtonsSendThePicture)
{
    auto& p = Open<TfmPrintImage>();
    const QImage image = Picture(8, 2);
    p.SetPicture(image);
    Find<QSpinBox>("seFirstLineNumber")->setValue(4);
    const std::string both = GetLineData(image, 0, 0, false) + GetLineData(image, 1, 0, false);
    // WideLoad sends the two 40-byte rows as one 80-byte LineData. Load512 reads parameter 53 as
    // 255 for the command length; the 8-dot rows trim to one byte each under buffer type 0, so one
    // block holds both: LineLength 1, two lines, data 0x01 0x02.
    RunTable({
        {"btnWideLoad", {}, {"set LineNumber=4", "set LineData=" + ToUtf8(BytesToText(both)), "call WideLoadLineData=0"}, {}},
        {"btnLoad512",
         [&] { reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", 255}}); },
         {"set ModelParamNumber=53", "call ReadModelParamValue=0", "set FirstLineNumber=4", "set LineLength=1",
          "set LineData=" + ToUtf8(BytesToText("\x01\x02")), "set LineNumber=2", "set GraphBufferType=0",
          "call LoadGraphics512=0"},
         {}},
    });
    // The conversion ends with a one-bit picture and hides its progress bar.
    Click("btnMonochrome2");
    // MonochromeImage2 changed FImage in place to one bit a pixel.
    EXPECT_EQ(p.Picture().format(), QImage::Format_Mono);
    EXPECT_TRUE(Find<QProgressBar>("ProgressBar")->isHidden());
}

TEST_F(GraphicsPagesTest, LoadImageFromFileCopiesTheRangeBackEvenWhenItFails)
{
    Open<TfmPrintImage2>();
    // The register answers LoadImage from its script, so the file need not exist.
    Find<QLineEdit>("edtFileName")->setText(QStringLiteral("/tmp/logo.bmp"));
    reg->Answer("LoadImage", 0x34, {{"FirstLineNumber", 3}, {"LastLineNumber", 9}});
    RunTable({
        {"btnLoadFromFile", {},
         {"set LineNumber=1", "set ShowProgress=False", "set CenterImage=True", "set FileName=/tmp/logo.bmp",
          "call LoadImage=52"},
         [&] {
             EXPECT_EQ(Spin("seFirstLineNumber"), 3);
             EXPECT_EQ(Spin("seLastLineNumber"), 9);
         }},
        {"btnDraw", {}, {"set FirstLineNumber=3", "set LastLineNumber=9", "call Draw=0"}, {}},
        {"btnDrawEx", {}, Join(kFlags, {"set FirstLineNumber=3", "set LastLineNumber=9", "call DrawEx=0"}), {}},
    });
}

TEST_F(GraphicsPagesTest, HexLineIsPrintedAsItsBytes)
{
    Open<TfmPrintLine>();
    // The hex text is sent as typed, with LineNumber 10 and swap set; the register saw twelve 0xFF
    // bytes.
    Find<QCheckBox>("chbSwapBytes")->setChecked(true);
    RunTable({{"btnPrintLine", {},
               Join(kFlags, {"set LineDataHex=FF FF FF FF FF FF FF FF FF FF FF FF ", "set LineNumber=10",
                             "set LineSwapBytes=True", "call PrintLine=0"}),
               {}}});
    EXPECT_EQ(vontel::TextToBytes(std::get<vontel::Text>(*reg->CallsOf("PrintLine")[0].Input("LineData"))),
              std::string(12, '\xFF'));
}

TEST_F(GraphicsPagesTest, BlackLineIsCheckedAgainstThePrinterWidth)
{
    Open<TfmPrintLine>();
    // Sets the byte count of the black line.
    auto bytes = [&](int n) { Find<QSpinBox>("seByteCount")->setValue(n); };
    // Each black line first sets font 1 and reads parameter 55 for the line width.
    const std::vector<std::string> width = {"set FontType=1", "set ModelParamNumber=55", "call ReadModelParamValue=0"};
    RunTable({
        {"btnPrintBlackLine",
         [&] {
             // 3 bytes against a width of 72 is allowed: three 0xFF bytes, with LineNumber 20 from
             // the count box.
             bytes(3);
             reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", 72}});
             reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", 0}}); // for the next row
         },
         Join(width, {"set LineData=" + ToUtf8(BytesToText("\xFF\xFF\xFF")), "set LineNumber=20", "call PrintLine=0"}), {}},
        // MaxLineWidth 0: the width comes from the font metrics; no bytes prints empty lines.
        {"btnPrintBlackLine",
         [&] {
             // A width of 0 makes the page ask GetFontMetrics; zero bytes send an empty LineData.
             bytes(0);
             reg->Answer("GetFontMetrics", 0, {{"PrintWidth", 576}});
         },
         Join(width, {"call GetFontMetrics=0", "set LineData=", "set LineNumber=20", "call PrintLine=0"}), {}},
    });
    // 73 bytes is refused with a message, and no third PrintLine is sent.
    bytes(73);
    Click("btnPrintBlackLine");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.toStdString(), "Неверная длина линии");
    EXPECT_EQ(reg->CallsOf("PrintLine").size(), 2u);
}

} // namespace
} // namespace quorbin::testing
