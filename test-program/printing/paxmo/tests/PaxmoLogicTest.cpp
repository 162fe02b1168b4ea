// The Paxmo-K logic without a window: text blocks and the number asked for the code, the whole
// receipt read with its bound, and the receipt file's bytes and lock.
#include "EError.h"
#include "DriverTypes.h"
#include "FileUtils.h"
#include "LastReceipt.h"
#include "PageFixture.h"
#include "PaxmoSigning.h"
#include "ReceiptFile.h"
#include "TempFolder.h"

#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quorbin::testing {
namespace {

// Each length is checked both as a split and through SignText against the scripted register,
// around the block edges 245/246 and 490/491.
TEST_F(PageTest, TextSplitIntoBlocksOf245AndTheirNumberAskedForTheCode)
{
    struct Case {
        int length;
        std::vector<int> blocks;
    };
    // Each case lists the expected block sizes: 491 characters give 245, 245 and 1; 0 gives none.
    const std::vector<Case> cases{{0, {}}, {1, {1}}, {245, {245}}, {246, {245, 1}}, {490, {245, 245}}, {491, {245, 245, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        QString text;
        // Letters cycle, so blocks differ in content and one sent under the wrong number would not
        // match.
        for (int i = 0; i < c.length; ++i) text += QChar(u'А' + i % 32);
        const QStringList blocks = SplitTextBlocks(text);
        ASSERT_EQ(blocks.size(), static_cast<qsizetype>(c.blocks.size()));
        for (std::size_t i = 0; i < c.blocks.size(); ++i) EXPECT_EQ(blocks[static_cast<qsizetype>(i)].size(), c.blocks[i]);
        // Joining back proves nothing is dropped or doubled at the edges.
        EXPECT_EQ(blocks.join(QString()), text);

        // Reset per case, so the counts below belong to this text alone.
        reg->Reset();
        reg->Answer("PaxmoCreateMac", 0, {{"KPKNumber", 4242}});
        // SignText returns KPKNumber as the register answered it after PaxmoCreateMac.
        EXPECT_EQ(SignText(Driver(), text), 4242);
        const auto sent = reg->CallsOf("PaxmoAddTextBlock");
        ASSERT_EQ(sent.size(), c.blocks.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(std::get<vontel::Integer>(*sent[i].Input("TextBlockNumber")), static_cast<vontel::Integer>(i));
            EXPECT_EQ(std::get<vontel::Text>(*sent[i].Input("TextBlock")), blocks[static_cast<qsizetype>(i)].toStdU16String());
        }
        const auto mac = reg->CallsOf("PaxmoCreateMac");
        ASSERT_EQ(mac.size(), 1u);
        // The code is asked over the block count, so the empty text asks with 0.
        EXPECT_EQ(std::get<vontel::Integer>(*mac[0].Input("TextBlockNumber")), static_cast<vontel::Integer>(c.blocks.size()));
        // The buffer is cleared before any block goes in.
        EXPECT_EQ(reg->CallNames().front(), "PaxmoClearBuffer");
    }
}

TEST_F(PageTest, SigningStopsAtTheFirstFailure)
{
    // The first block succeeds and the second fails; 600 characters would need three blocks.
    reg->Codes("PaxmoAddTextBlock", {0, 0x33});
    EXPECT_THROW(SignText(Driver(), QString(600, u'x')), common::EAbort);
    EXPECT_EQ(reg->CallsOf("PaxmoAddTextBlock").size(), 2u);
    // No third block and no code request follow the failure.
    EXPECT_TRUE(reg->CallsOf("PaxmoCreateMac").empty());
}

TEST_F(PageTest, WholeReceiptReadUntilTheFirstFailureAndBounded)
{
    reg->Answer("ReadLastReceiptLine", 0, {{"LineData", u"ЧЕК 1"}});
    reg->Answer("ReadLastReceiptLine", 0, {{"LineData", u"ИТОГ =1.00"}});
    // The first non-zero line result ends the read; its line is not added.
    reg->Answer("ReadLastReceiptLine", 0x34);
    QStringList lines;
    int turns = 0;
    ReadWholeReceipt(Driver(), lines, [&] { ++turns; });
    EXPECT_EQ(lines, (QStringList{QStringLiteral("ЧЕК 1"), QStringLiteral("ИТОГ =1.00")}));
    EXPECT_EQ(turns, 2);

    // No receipt: no line asked for.
    reg->Reset();
    // A failed ReadLastReceipt ends the read before any line request.
    reg->Answer("ReadLastReceipt", 0x34);
    lines.clear();
    ReadWholeReceipt(Driver(), lines, {});
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(reg->CallsOf("ReadLastReceiptLine").empty());

    // A register that never ends the receipt.
    reg->Reset();
    // Every line succeeds, so only the bound stops the read.
    reg->Answer("ReadLastReceiptLine", 0, {{"LineData", u"x"}});
    lines.clear();
    EXPECT_THROW(ReadWholeReceipt(Driver(), lines, {}), common::EError);
    // The throw comes before the extra line is added, leaving exactly kMaxReceiptLines.
    EXPECT_EQ(lines.size(), kMaxReceiptLines);
}

class ReceiptFileTest : public ::testing::Test {
protected:
    lorvik::testing::TempFolder dir;
    // A fresh folder per test, so no earlier receipt file is present.
    std::string name = dir / "Receipt.txt";
};

TEST_F(ReceiptFileTest, ReceiptsAppendedAsUtf16LeWithCrLfJoins)
{
    SaveReceipt(name, {QStringLiteral("Чек"), QStringLiteral("A")});
    SaveReceipt(name, {QStringLiteral("B")});
    // Seven UTF-16 units, two bytes each: the first receipt's three letters, CR LF and A, then B
    // with no separator between receipts.
    const std::string expected("\x27\x04\x35\x04\x3A\x04\r\0\n\0A\0B\0", 14);
    EXPECT_EQ(common::ReadFileData(name), expected);
}

TEST_F(ReceiptFileTest, EmptyReceiptMakesNoFile)
{
    SaveReceipt(name, {});
    // Both lists join to no text.
    SaveReceipt(name, {QString()});
    EXPECT_FALSE(std::filesystem::exists(name));
}

TEST_F(ReceiptFileTest, FileHeldByAnotherWriterIsAnError)
{
    SaveReceipt(name, {QStringLiteral("1")});
    // A separate open gets its own flock, so the lock conflicts even within this process.
    const int other = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    try {
        SaveReceipt(name, {QStringLiteral("2")});
        ADD_FAILURE() << "saved past the lock";
    } catch (const common::EFOpenError& e) {
        EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
    ::close(other);
    // Only the first receipt's two bytes remain.
    EXPECT_EQ(common::ReadFileData(name), std::string("1\0", 2));
}

TEST_F(ReceiptFileTest, ALinkInTheFilesPlaceIsNotAppendedThrough)
{
    const std::string target = dir / "other.txt";
    common::WriteFileData(target, "kept");
    // The link stands where the receipt file would be created.
    std::filesystem::create_symlink(target, name);
    EXPECT_THROW(SaveReceipt(name, {QStringLiteral("1")}), common::EFOpenError);
    // O_NOFOLLOW refuses the link, so the target is untouched.
    EXPECT_EQ(common::ReadFileData(target), "kept");
}

TEST(ReceiptFileName, InTheUsersDataFolderKeepingWhatWasBesideTheProgram)
{
    const std::string beside = (std::filesystem::path(common::GetModuleFileName()).parent_path() / "Receipt.txt").string();
    const std::string earlier = EncodeReceipt({QStringLiteral("ранее")}).toStdString();
    common::WriteFileData(beside, earlier);
    const std::string name = GetReceiptFileName();
    // Removed after the name is resolved, so what follows reads the copy in the user folder.
    std::filesystem::remove(beside);
    EXPECT_EQ(name, common::GetUserLorvikPath() + "/Receipt.txt");
    SaveReceipt(name, {QStringLiteral("1")});
    // The earlier content stays ahead of the new receipt.
    EXPECT_EQ(common::ReadFileData(name), earlier + EncodeReceipt({QStringLiteral("1")}).toStdString());
    // The user folder is real, not the temp folder, so the test removes its file itself.
    std::filesystem::remove(name);
}

} // namespace
} // namespace quorbin::testing
