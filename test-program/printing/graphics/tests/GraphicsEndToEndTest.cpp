// "Изображение" against the emulator program on a pseudo-terminal: a bitmap opened, made black and
// white, loaded by the block loader and printed; the register's tape holds the picture's rows.
#include "EmulatorProcess.h"
#include "GraphicsData.h"
#include "GraphicsTape.h"
#include "PageFixture.h"
#include "PortMap.h"
#include "TempFolder.h"
#include "fmuPrintImage.h"

#include <QSpinBox>

#include <fstream>
#include <sstream>

namespace quorbin::testing {
namespace {

constexpr int kCom = 9;

TEST_F(PageTest, PictureThroughTheEmulatorProgramLandsOnItsTape)
{
    lorvik::testing::TempFolder dir;
    UseVirtualRegister();
    emu::EmulatorProcess emulator({"--state-dir", dir / "emulator"});
    common::PortMap().SetTarget(kCom, emulator.SlavePath());
    Driver().setComNumber(kCom);
    // A loaded test run keeps the emulator program waiting for its disk: it may answer later
    // than the 100 ms a byte a device is given.
    Driver().setTimeout(2000);

    // A shaded picture wider than a byte, with a dark diagonal.
    QImage picture(50, 14, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int shade = std::abs(x - 3 * y) < 3 ? 20 : 150 + (x * 2) % 100;
            picture.setPixel(x, y, qRgb(shade, shade, shade));
        }
    const std::string file = dir / "picture.bmp";
    ASSERT_TRUE(picture.save(QString::fromStdString(file), "BMP"));

    auto& p = Open<TfmPrintImage>();
    dialogs.fileNames = {QString::fromStdString(file)};
    Click("btnOpen");
    ASSERT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
    EXPECT_EQ(page->findChild<QSpinBox*>(QStringLiteral("seLastLineNumber"))->value(), 14);
    Click("btnMonochrome1");
    ASSERT_EQ(p.Picture().format(), QImage::Format_Mono);
    Click("btnLoadImageEx");
    EXPECT_EQ(journal->calls().back(), "LoadLineDataEx");
    EXPECT_EQ(Driver().ResultCode(), 0);
    Click("btnDraw");
    ASSERT_EQ(Driver().ResultCode(), 0);
    EXPECT_TRUE(dialogs.messages.empty());

    std::vector<std::string> expected;
    for (int row = 0; row < 14; ++row) expected.push_back(emu::GraphicTapeLine(GetLineData(p.Picture(), row, 0, false)));
    std::ifstream in(dir / "emulator/emulator.tape");
    std::vector<std::string> tape;
    for (std::string line; std::getline(in, line);) tape.push_back(line);
    EXPECT_EQ(tape, expected);
    // Not a blank picture: the diagonal made it through.
    EXPECT_NE(expected.front(), emu::GraphicTapeLine(std::string(40, '\0')));
}

} // namespace
} // namespace quorbin::testing
