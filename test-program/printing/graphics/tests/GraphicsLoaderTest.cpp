// The four loaders against a scripted register: what each sends, and what a failed load does with
// the operator's Yes or No.
#include "EError.h"
#include "GraphicsData.h"
#include "GraphicsLoader.h"
#include "ScriptedRegister.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace quorbin {
namespace {

using vontel::Integer;

class GraphicsLoaderTest : public ::testing::Test {
protected:
    // The driver talks to the scripted register directly, so reg records the properties set and
    // the calls made, and answers from its script.
    void SetUp() override { drv.setLink(std::make_shared<vontel::DirectLink>(reg)); }

    // Rows of the given width, row r black in column r % width.
    static QImage Picture(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qRgb(255, 255, 255));
        for (int r = 0; r < height; ++r) image.setPixel(r % width, r, qRgb(0, 0, 0));
        return image;
    }
    void ModelParams(std::initializer_list<vontel::Value> values)
    {
        // Queues one successful ReadModelParamValue answer per value, taken in order by the
        // loader's parameter reads.
        for (const vontel::Value& v : values) reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", v}});
    }
    TGraphicsLoader Loader()
    {
        // Records each asked code and takes the next scripted answer, so a test lists one answer
        // per expected question; no progress callback is given.
        return TGraphicsLoader(drv, [this](Integer code, const vontel::Text&) {
            asked.push_back(code);
            const bool yes = answers.front();
            answers.pop_front();
            return yes;
        });
    }
    std::vector<Integer> Ints(const char* method, const char* property) const
    {
        std::vector<Integer> out;
        // The named input of each call of the method, in call order.
        for (const auto& call : reg->CallsOf(method)) out.push_back(std::get<Integer>(*call.Input(property)));
        return out;
    }
    std::vector<std::size_t> DataSizes(const char* method) const
    {
        std::vector<std::size_t> out;
        for (const auto& call : reg->CallsOf(method)) out.push_back(std::get<vontel::Text>(*call.Input("LineData")).size());
        return out;
    }

    std::shared_ptr<vontel::ScriptedRegister> reg = std::make_shared<vontel::ScriptedRegister>();
    TDriver drv;
    std::deque<bool> answers;
    std::vector<Integer> asked;
};

TEST_F(GraphicsLoaderTest, LineLoaderSendsTheFirst200RowsInLinesOfTheBuffer)
{
    const QImage image = Picture(8, 250);
    Loader().LoadLines(image, 1);
    const auto numbers = Ints("LoadLineData", "LineNumber");
    // Of 250 rows only 200 lines go out, numbered 1 to 200, each 64 bytes under buffer type 1.
    ASSERT_EQ(numbers.size(), 200u);
    EXPECT_EQ(numbers.front(), 1);
    EXPECT_EQ(numbers.back(), 200);
    EXPECT_EQ(DataSizes("LoadLineData"), std::vector<std::size_t>(200, 64));
    // The zeros of the line survive the trip.
    EXPECT_EQ(vontel::TextToBytes(std::get<vontel::Text>(*reg->CallsOf("LoadLineData")[9].Input("LineData"))),
              GetLineData(image, 9, 1, false));
    // No load failed, so the operator was never asked.
    EXPECT_TRUE(asked.empty());
}

TEST_F(GraphicsLoaderTest, LineLoaderSendsAFailedRowAgainOnYesAndStopsOnNo)
{
    // Row 2 fails once with code 80; Yes sends it again and row 3 follows, giving 1, 2, 2, 3.
    reg->Codes("LoadLineData", {0, 80, 0});
    answers = {true};
    Loader().LoadLines(Picture(8, 3), 0);
    EXPECT_EQ(Ints("LoadLineData", "LineNumber"), (std::vector<Integer>{1, 2, 2, 3}));
    EXPECT_EQ(asked, std::vector<Integer>{80});

    reg->Reset();
    // This time No after row 2 fails, so row 3 is never sent.
    reg->Codes("LoadLineData", {0, 80});
    answers = {false};
    Loader().LoadLines(Picture(8, 3), 0);
    EXPECT_EQ(Ints("LoadLineData", "LineNumber"), (std::vector<Integer>{1, 2}));
}

TEST_F(GraphicsLoaderTest, BlockLoaderPacksRowsByMaxCmdLengthAndGoesOnAfterAFailure)
{
    // A stale LineData; the block sizes below show that none of it reaches the commands.
    drv.setLineData(u"left over");
    ModelParams({true, 100, 5}); // blocks, MaxCmdLength, FirstDrawLine
    reg->Codes("LoadLineDataEx", {80, 0});
    answers = {true};
    const QImage image = Picture(8, 5);
    Loader().LoadLinesEx(image);
    // Two rows per command; the failed block is not sent again.
    EXPECT_EQ(Ints("LoadLineDataEx", "LineNumber"), (std::vector<Integer>{5, 7, 9}));
    EXPECT_EQ(DataSizes("LoadLineDataEx"), (std::vector<std::size_t>{80, 80, 40}));
    EXPECT_EQ(vontel::TextToBytes(std::get<vontel::Text>(*reg->CallsOf("LoadLineDataEx")[1].Input("LineData"))),
              GetLineData(image, 2, 0, false) + GetLineData(image, 3, 0, false));
    EXPECT_EQ(asked, std::vector<Integer>{80});

    reg->Reset();
    // LoadBlockGraphics reads no block flag, only MaxCmdLength and FirstDrawLine; No on the first
    // failure leaves a single call.
    ModelParams({100, 1});
    reg->Codes("LoadLineDataEx", {80});
    answers = {false};
    Loader().LoadBlockGraphics(image);
    EXPECT_EQ(reg->CallsOf("LoadLineDataEx").size(), 1u);
}

TEST_F(GraphicsLoaderTest, ExtendedLoaderWithoutBlocksSendsRowByRowFromTheFirstDrawLine)
{
    ModelParams({false, 20});
    reg->Codes("LoadLineDataEx", {0, 80, 0});
    answers = {true};
    Loader().LoadLinesEx(Picture(8, 3));
    EXPECT_EQ(Ints("LoadLineDataEx", "LineNumber"), (std::vector<Integer>{20, 21, 21, 22}));
    EXPECT_EQ(DataSizes("LoadLineDataEx"), std::vector<std::size_t>(4, 40));
}

TEST_F(GraphicsLoaderTest, BlockSizeZeroEndsWithAMessageAndSendsNothing)
{
    // (49 - 10) div 40 = 0 rows per command, so the block loader throws before sending anything.
    ModelParams({49});
    EXPECT_THROW(Loader().LoadBlockGraphics(Picture(8, 3)), common::EError);
    ModelParams({75}); // 63 bytes cannot hold a 64-byte line
    EXPECT_THROW(Loader().LoadGraphics512(Picture(512, 3), 1, 1), common::EError);
    EXPECT_TRUE(reg->CallsOf("LoadLineDataEx").empty());
    EXPECT_TRUE(reg->CallsOf("LoadGraphics512").empty());
}

TEST_F(GraphicsLoaderTest, Loader512SendsTrimmedBlocksAndResendsTheFinalOneOnYes)
{
    struct Case {
        int width, bufferType;
        std::vector<Integer> lengths, counts;
    };
    // MaxCmdLength 100: one 64-byte line per command; 42-byte lines of a 330-dot picture, two.
    for (const Case& c : {Case{512, 1, {64, 64, 64}, {1, 1, 1}}, Case{330, 1, {42, 42}, {2, 1}}, Case{330, 0, {40, 40}, {2, 1}}}) {
        // LineNumber carries the count of lines in each block: three single 64-byte lines, or 2
        // then 1 for the 330-dot rows; buffer type 0 cuts those rows to 40 bytes.
        SCOPED_TRACE(c.width);
        reg->Reset();
        ModelParams({100});
        Loader().LoadGraphics512(Picture(c.width, 3), c.bufferType, 10);
        EXPECT_EQ(Ints("LoadGraphics512", "LineLength"), c.lengths);
        EXPECT_EQ(Ints("LoadGraphics512", "LineNumber"), c.counts);
        // The first block starts at the firstLine argument.
        EXPECT_EQ(Ints("LoadGraphics512", "FirstLineNumber").front(), 10);
        EXPECT_EQ(Ints("LoadGraphics512", "GraphBufferType").back(), c.bufferType);
    }
    reg->Reset();
    ModelParams({100});
    reg->Codes("LoadGraphics512", {0, 0, 80, 0});
    answers = {true};
    Loader().LoadGraphics512(Picture(512, 3), 1, 1);
    EXPECT_EQ(Ints("LoadGraphics512", "FirstLineNumber"), (std::vector<Integer>{1, 2, 3, 3}));

    reg->Reset();
    ModelParams({100});
    // No on the first failure stops the loader after one command.
    reg->Codes("LoadGraphics512", {80});
    answers = {false};
    Loader().LoadGraphics512(Picture(512, 3), 1, 1);
    EXPECT_EQ(reg->CallsOf("LoadGraphics512").size(), 1u);
}

TEST_F(GraphicsLoaderTest, OneCommandCarriesEveryRowInFortyBytes)
{
    const QImage image = Picture(600, 3);
    EXPECT_EQ(Loader().LoadOneCommand(image, 7), 0);
    EXPECT_EQ(Ints("WideLoadLineData", "LineNumber"), std::vector<Integer>{7});
    EXPECT_EQ(vontel::TextToBytes(std::get<vontel::Text>(*reg->CallsOf("WideLoadLineData")[0].Input("LineData"))),
              GetLineData(image, 0, 0, false) + GetLineData(image, 1, 0, false) + GetLineData(image, 2, 0, false));
}

} // namespace
} // namespace quorbin
