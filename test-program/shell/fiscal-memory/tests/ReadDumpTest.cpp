// "Дамп" offscreen against scripted block streams: the block buttons, the download on its worker
// (empty, failing, stopped, the page closed under it, another page refused meanwhile), and the
// dump dialog's grid, save and compare.
#include "Cp1251.h"
#include "PageFixture.h"
#include "fmuDump.h"
#include "fmuFiscalMemory.h"
#include "fmuReadDump.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace quorbin::testing {
namespace {

constexpr int kWait = 20000; // ms: a download that does not end fails the test

// A block of 32 bytes whose bytes start at first, as the register sends it (code-page text).
std::u16string Block(int first)
{
    // The char conversion wraps past 0xFF, so Block(0xF0) is F0..FF followed by 00..0F, which is
    // what the GetData memo expectation shows.
    std::string bytes;
    for (int i = 0; i < 32; ++i) bytes.push_back(static_cast<char>(first + i));
    // Carried as UTF-16 text because the scripted register answers hold text; BlockBytes converts
    // it back so expectations compare raw bytes.
    return common::Cp1251ToUtf16(bytes);
}

QByteArray BlockBytes(int first)
{
    // The tests assume the code-page round trip gives back exactly the 32 bytes Block built.
    const std::string bytes = common::Utf16ToCp1251(Block(first));
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

class ReadDumpTest : public PageTest {
protected:
    TfmReadDump& OpenDump()
    {
        TfmReadDump& p = Open<TfmReadDump>();
        // The busy-driver message in AnotherPageIsRefusedWhileTheDownloadRuns quotes this title.
        p.setWindowTitle(QStringLiteral("Дамп"));
        return p;
    }
    // Scripts the next DampRequest answer: result 0 and the number of blocks the download will
    // then ask GetData for.
    void Blocks(int count) { reg->Answer("DampRequest", 0, {{"DataBlockNumber", count}}); }
    // After kWait ms without the worker ending, the test fails; assertions placed after this call
    // see the final dump and buttons.
    void WaitForEnd(TfmReadDump& p) { QTRY_VERIFY_WITH_TIMEOUT(!p.Downloading(), kWait); }
};

TEST_F(ReadDumpTest, DeviceCodesCarryTheirCodes)
{
    OpenDump();
    auto* devices = Find<QComboBox>("cbDeviceCode");
    // Item data is the device code, so index 10 carries 10 while index 11 jumps to 0x86.
    ASSERT_EQ(devices->count(), 12);
    EXPECT_EQ(devices->currentIndex(), 0);
    EXPECT_EQ(devices->itemText(0).toStdString(), "00h Стационарная проверка ФП");
    EXPECT_EQ(devices->itemData(10).toInt(), 10);
    EXPECT_EQ(devices->itemText(11).toStdString(), "86h Память программ КЯ");
    EXPECT_EQ(devices->itemData(11).toInt(), 0x86);
}

TEST_F(ReadDumpTest, BlockButtons)
{
    OpenDump();
    RunTable({
        {"btnDampRequest",
         [&] {
             // Item 11 carries 0x86, which is the DeviceCode=134 expected among the driver calls.
             Find<QComboBox>("cbDeviceCode")->setCurrentIndex(11);
             Blocks(128);
         },
         {"set DeviceCode=134", "call DampRequest=0"},
         [&] { EXPECT_EQ(Find<QLineEdit>("edtBlockCount")->text().toStdString(), "128"); }},
        {"btnGetData", [&] { reg->Answer("GetData", 0, {{"DataBlockNumber", 1}, {"DataBlock", Block(0xF0)}}); },
         {"call GetData=0"},
         [&] {
             EXPECT_EQ(Find<QLineEdit>("edtBlockNumber")->text().toStdString(), "1");
             EXPECT_EQ(Find<QPlainTextEdit>("Memo")->toPlainText().toStdString(),
                       "F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF \n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ");
         }},
        {"btnInterruptDataStream", {}, {"call InterruptDataStream=0"}, {}},
    });
    // Clears the earlier answers so the failing results below are the ones served; a nonzero
    // result leaves the fields and memo empty.
    reg->Reset();
    reg->Answer("DampRequest", 0x33);
    Click("btnDampRequest");
    EXPECT_TRUE(Find<QLineEdit>("edtBlockCount")->text().isEmpty());
    reg->Answer("GetData", 0x34);
    Click("btnGetData");
    EXPECT_TRUE(Find<QLineEdit>("edtBlockNumber")->text().isEmpty());
    EXPECT_TRUE(Find<QPlainTextEdit>("Memo")->toPlainText().isEmpty());
}

TEST_F(ReadDumpTest, NoBlocksMeansNoGetDataButTheStreamIsClosed)
{
    TfmReadDump& p = OpenDump();
    // With zero blocks the worker sends no GetData, still closes the stream with
    // InterruptDataStream and shows no message.
    Blocks(0);
    Click("btnStart");
    WaitForEnd(p);
    EXPECT_TRUE(reg->CallsOf("GetData").empty());
    EXPECT_EQ(reg->CallsOf("InterruptDataStream").size(), 1u);
    EXPECT_TRUE(p.Dump().isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(Find<QAbstractButton>("btnStart")->isEnabled());
    EXPECT_FALSE(Find<QAbstractButton>("btnStop")->isEnabled());
}

TEST_F(ReadDumpTest, AFailureAtBlockThreeKeepsTwoBlocksAndLeavesTheStream)
{
    TfmReadDump& p = OpenDump();
    Blocks(10);
    reg->Answer("GetData", 0, {{"DataBlockNumber", 1}, {"DataBlock", Block(0)}});
    reg->Answer("GetData", 0, {{"DataBlockNumber", 2}, {"DataBlock", Block(0x80)}});
    // The third GetData fails with 0x6B, which is 107 decimal, the number the warning starts with;
    // 64 bytes from the two good blocks are kept and the stream is not interrupted.
    reg->Answer("GetData", 0x6B);
    Click("btnStart");
    WaitForEnd(p);
    EXPECT_EQ(p.Dump(), BlockBytes(0) + BlockBytes(0x80));
    EXPECT_EQ(reg->CallsOf("GetData").size(), 3u);
    EXPECT_TRUE(reg->CallsOf("InterruptDataStream").empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Ошибка 107: "))) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning);
    EXPECT_FALSE(Find<QWidget>("ProgressBar")->isVisible());
}

TEST_F(ReadDumpTest, StopKeepsTheBlocksReceivedAndClosesTheStream)
{
    TfmReadDump& p = OpenDump();
    // A count that cannot finish within kWait, so the download is still running when Stop is
    // clicked.
    Blocks(100000000);
    // The last scripted answer serves every later call, so each GetData adds 32 bytes.
    reg->Answer("GetData", 0, {{"DataBlockNumber", 1}, {"DataBlock", Block(7)}});
    Click("btnStart");
    // Only "Прервать" while the worker runs.
    EXPECT_TRUE(Find<QAbstractButton>("btnStop")->isEnabled());
    for (const char* name : {"btnStart", "btnDampRequest", "btnGetData", "btnViewData", "btnSaveDump"})
        EXPECT_FALSE(Find<QAbstractButton>(name)->isEnabled()) << name;
    // Waits for at least three blocks so Stop interrupts a running download, not one that has not
    // begun.
    QTRY_VERIFY_WITH_TIMEOUT(reg->CallsOf("GetData").size() >= 3, kWait);
    Click("btnStop");
    EXPECT_FALSE(Find<QAbstractButton>("btnStop")->isEnabled());
    WaitForEnd(p);
    const auto blocks = reg->CallsOf("GetData").size();
    EXPECT_LT(blocks, 100000000u);
    // Every GetData call that happened contributed a whole block, so stopping never leaves a
    // partial block in the dump.
    EXPECT_EQ(static_cast<std::size_t>(p.Dump().size()), blocks * 32);
    EXPECT_EQ(reg->CallsOf("InterruptDataStream").size(), 1u);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(Find<QAbstractButton>("btnViewData")->isEnabled());
}

TEST_F(ReadDumpTest, ClosingThePageMidDownloadReturns)
{
    OpenDump();
    Blocks(100000000);
    Click("btnStart");
    QTRY_VERIFY_WITH_TIMEOUT(reg->CallsOf("GetData").size() >= 3, kWait);
    // If the worker were not joined here, FreeDriver and DriverExists below would race with it.
    page.reset(); // stops the worker and waits for it
    EXPECT_LT(reg->CallsOf("GetData").size(), 100000000u);
    // The driver is free again.
    FreeDriver();
    EXPECT_FALSE(DriverExists());
}

TEST_F(ReadDumpTest, AnotherPageIsRefusedWhileTheDownloadRuns)
{
    // Kept outside the fixture's page so it stays shown while the dump page downloads.
    auto other = std::make_unique<TfmFiscalMemory>();
    other->Initialize();
    other->show();
    TfmReadDump& p = OpenDump();
    Blocks(100000000);
    Click("btnStart");
    QTRY_VERIFY_WITH_TIMEOUT(reg->CallsOf("GetData").size() >= 3, kWait);
    QTest::mouseClick(other->findChild<QAbstractButton*>(QStringLiteral("btnInitFM")), Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.toStdString(),
              "Драйвер занят: с ним работает страница \"Дамп\". Дождитесь окончания или прервите работу.");
    // While the download holds the driver, freeing it throws.
    EXPECT_THROW(FreeDriver(), common::EError);
    Click("btnStop");
    WaitForEnd(p);
    // The refused click sent no InitFM; after the stop, the same click below reaches the driver.
    EXPECT_TRUE(reg->CallsOf("InitFM").empty());
    // Afterwards the other page works again.
    QTest::mouseClick(other->findChild<QAbstractButton*>(QStringLiteral("btnInitFM")), Qt::LeftButton);
    EXPECT_EQ(reg->CallsOf("InitFM").size(), 1u);
}

class DumpDialogTest : public PageTest {
protected:
    // Files live in the fixture's temporary directory, removed with it.
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // An ASSERT in a void helper only returns from Write; the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir dir;
};

TEST_F(DumpDialogTest, TheGridShowsTheDumpSixteenBytesARow)
{
    TfmDump dialog;
    // 17 bytes give one full row of 16 and a second row holding only byte 0x10; the grid has an
    // offset column plus 16 byte columns, so the header of column 16 is 0F.
    dialog.SetDump(BlockBytes(0).left(17));
    auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("Grid"));
    ASSERT_EQ(grid->columnCount(), 17);
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->horizontalHeaderItem(16)->text().toStdString(), "0F");
    EXPECT_EQ(grid->columnWidth(0), 60);
    // Row 1 starts at offset 16, shown as six hex digits, 000010.
    EXPECT_EQ(grid->item(1, 0)->text().toStdString(), "000010");
    EXPECT_EQ(grid->item(1, 1)->text().toStdString(), "10");
    EXPECT_TRUE(grid->item(1, 2)->text().isEmpty());
    // An empty dump still leaves one row, with offset 000000.
    dialog.SetDump({});
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text().toStdString(), "000000");
}

TEST_F(DumpDialogTest, SaveWritesTheExactBytesAndCompareTellsAMatch)
{
    const QByteArray dump = BlockBytes(0) + BlockBytes(0x98); // zeros and the code page's gap
    TfmDump dialog;
    dialog.SetDump(dump);
    // A longer file already in place checks that the save replaces the whole content rather than
    // overwriting its start.
    Write(Path("dump.bin"), "older and longer content that the save replaces");
    // The path the scripted file dialog hands back on the next request.
    dialogs.fileNames = {Path("dump.bin")};
    QTest::mouseClick(dialog.findChild<QAbstractButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
    QFile saved(Path("dump.bin"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), dump);

    const struct {
        const char* name;
        QByteArray reference;
        const char* text;
    } cases[] = {
        {"same", dump, "Прошивка совпадает с эталонной."},
        {"one byte longer", dump + '\0', "Прошивка не совпадает с эталонной."},
        {"one byte changed", QByteArray(dump).replace(5, 1, "x"), "Прошивка не совпадает с эталонной."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(Path(c.name), c.reference);
        dialogs.messages.clear();
        dialogs.fileNames = {Path(c.name)};
        QTest::mouseClick(dialog.findChild<QAbstractButton*>(QStringLiteral("btnCompare")), Qt::LeftButton);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text.toStdString(), c.text);
    }
    // A reference that cannot be read is the file error, not a verdict; a device without an end or a
    // pipe nobody writes is refused at once, never waited on.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
    for (const QString& refused : {Path("missing"), QStringLiteral("/dev/zero"), Path("fifo")}) {
        SCOPED_TRACE(refused.toStdString());
        dialogs.messages.clear();
        dialogs.fileNames = {refused};
        QTest::mouseClick(dialog.findChild<QAbstractButton*>(QStringLiteral("btnCompare")), Qt::LeftButton);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        // The message must be no verdict, since both verdicts contain this word, and must name the
        // refused path.
        EXPECT_EQ(dialogs.messages[0].text.indexOf(QStringLiteral("эталонной")), -1);
        EXPECT_TRUE(dialogs.messages[0].text.contains(refused));
    }
}

TEST_F(DumpDialogTest, ThePageSavesTheDownloadedDump)
{
    TfmReadDump& p = Open<TfmReadDump>();
    // Two blocks but a single GetData answer without a block number; it serves both calls, so the
    // saved dump is Block(1) twice.
    reg->Answer("DampRequest", 0, {{"DataBlockNumber", 2}});
    reg->Answer("GetData", 0, {{"DataBlock", Block(1)}});
    Click("btnStart");
    QTRY_VERIFY_WITH_TIMEOUT(!p.Downloading(), kWait);
    dialogs.fileNames = {Path("page.bin")};
    Click("btnSaveDump");
    QFile saved(Path("page.bin"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), BlockBytes(1) + BlockBytes(1));
}

} // namespace
} // namespace quorbin::testing
