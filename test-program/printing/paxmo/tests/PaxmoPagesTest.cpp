// "Чек", "Буфер" and "Подпись текста" offscreen against a scripted register: per button the
// properties set in order and the method, what the page shows, what a failure leaves.
#include "FileUtils.h"
#include "PageFixture.h"
#include "ReceiptFile.h"
#include "fmuPaxmoBuffer.h"
#include "fmuPaxmoReceipt.h"
#include "fmuPaxmoText.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <filesystem>

namespace quorbin::testing {
namespace {

class PaxmoPageTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // Removing the receipt file before the test and again after it means the byte comparison
        // of the appended file sees only what this test wrote; `std::filesystem::remove` returns
        // false without error when the file is absent.
        std::filesystem::remove(GetReceiptFileName());
    }
    void TearDown() override
    {
        std::filesystem::remove(GetReceiptFileName());
        PageTest::TearDown();
    }
    // Reads a line edit's text by object name, so checks can name the page's fields as the form
    // does.
    QString Text(const char* name) { return Find<QLineEdit>(name)->text(); }
    QString Memo(const char* name = "Memo") { return Find<QPlainTextEdit>(name)->toPlainText(); }
};

TEST_F(PaxmoPageTest, ReceiptButtons)
{
    Open<TfmPaxmoReceipt>();
    // Each row names a button, scripts the register's answer, lists in order the property sets and
    // calls the click must record, and then checks the page.
    RunTable({
        {"btnReadLastReceipt", [&] { reg->Answer("ReadLastReceipt", 0, {{"OperatorNumber", 30}}); },
         {"call ReadLastReceipt=0"}, [&] { EXPECT_EQ(Memo().toStdString(), " Номер оператора: 30"); }},
        {"btnReadLastReceiptLine",
         [&] { reg->Answer("ReadLastReceiptLine", 0, {{"OperatorNumber", 30}, {"LineData", u"ИТОГ"}}); },
         {"call ReadLastReceiptLine=0"},
         [&] { EXPECT_EQ(Memo().toStdString(), " Номер оператора: 30\n Данные: ИТОГ"); }},
        {"btnReadLastReceiptMac", [&] { reg->Answer("ReadLastReceiptMac", 0, {{"OperatorNumber", 30}, {"KPKNumber", 77}}); },
         {"call ReadLastReceiptMac=0"},
         [&] { EXPECT_EQ(Memo().toStdString(), " Номер оператора: 30\n Номер КПК: 77"); }},
    });
    // A failure leaves the memo empty.
    reg->Reset();
    // 0x34 is a non-zero answer, so the method fails and no report reaches the memo.
    reg->Answer("ReadLastReceiptMac", 0x34);
    Click("btnReadLastReceiptMac");
    EXPECT_TRUE(Memo().isEmpty());
}

TEST_F(PaxmoPageTest, WholeReceiptShownAndAppendedToTheReceiptFile)
{
    Open<TfmPaxmoReceipt>();
    // Saving starts ticked, so the first click below appends to the receipt file without touching
    // the box.
    ASSERT_TRUE(Find<QCheckBox>("chbSaveReceipt")->isChecked());
    reg->Answer("ReadLastReceiptLine", 0, {{"LineData", u"ЧЕК"}});
    reg->Answer("ReadLastReceiptLine", 0, {{"LineData", u"ИТОГ"}});
    // The third line read answers 0x34, which ends the reading; the journal writes that code in
    // decimal, as the "=52" entry shows.
    reg->Answer("ReadLastReceiptLine", 0x34);
    // Driver is used before the journal is cleared, so `Taken` compares only what the click itself
    // records.
    Driver();
    journal->clear();
    Click("btnReadWholeReceipt");
    EXPECT_EQ(Taken(), (std::vector<std::string>{"call ReadLastReceipt=0", "call ReadLastReceiptLine=0",
                                                 "call ReadLastReceiptLine=0", "call ReadLastReceiptLine=52"}));
    EXPECT_EQ(Memo().toStdString(), "ЧЕК\nИТОГ");
    // The file holds exactly the two lines read, encoded as `EncodeReceipt` encodes them, and
    // nothing from the failed third read.
    EXPECT_EQ(common::ReadFileData(GetReceiptFileName()), EncodeReceipt({QStringLiteral("ЧЕК"), QStringLiteral("ИТОГ")}).toStdString());

    // No receipt: nothing written; unticked: nothing written either.
    std::filesystem::remove(GetReceiptFileName());
    reg->Reset();
    // When `ReadLastReceipt` itself fails, no lines are read and no file is created.
    reg->Answer("ReadLastReceipt", 0x34);
    Click("btnReadWholeReceipt");
    EXPECT_FALSE(std::filesystem::exists(GetReceiptFileName()));
    reg->Reset();
    // With the box unticked the lines still reach the memo, but the file stays absent.
    Find<QCheckBox>("chbSaveReceipt")->setChecked(false);
    reg->Answer("ReadLastReceiptLine", 0, {{"LineData", u"ЧЕК"}});
    reg->Answer("ReadLastReceiptLine", 0x34);
    Click("btnReadWholeReceipt");
    EXPECT_EQ(Memo().toStdString(), "ЧЕК");
    EXPECT_FALSE(std::filesystem::exists(GetReceiptFileName()));
    // None of the failures above raised a message dialog.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PaxmoPageTest, BufferButtons)
{
    Open<TfmPaxmoBuffer>();
    RunTable({
        {"btnClearBuffer", [&] { reg->Answer("PaxmoClearBuffer", 0, {{"OperatorNumber", 29}}); },
         {"call PaxmoClearBuffer=0"}, [&] { EXPECT_EQ(Text("edtOperatorNumber").toStdString(), "29"); }},
        {"btnAddTextBlock",
         [&] {
             Find<QPlainTextEdit>("memTextBlock")->setPlainText(QStringLiteral("Блок"));
             Find<QSpinBox>("seBlockNumber")->setValue(3);
             // The journal shows `TextBlock` set before `TextBlockNumber`, both before the call.
             reg->Answer("PaxmoAddTextBlock", 0, {{"OperatorNumber", 28}});
         },
         {"set TextBlock=Блок", "set TextBlockNumber=3", "call PaxmoAddTextBlock=0"},
         [&] { EXPECT_EQ(Text("edtOperatorNumber").toStdString(), "28"); }},
        {"btnCreateMac",
         [&] {
             // The block count goes to the register as `TextBlockNumber`, as the expected journal
             // shows.
             Find<QSpinBox>("seBlockCount")->setValue(4);
             reg->Answer("PaxmoCreateMac", 0, {{"OperatorNumber", 27}, {"KPKNumber", 123456}});
         },
         {"set TextBlockNumber=4", "call PaxmoCreateMac=0"},
         [&] {
             EXPECT_EQ(Text("edtMacValue").toStdString(), "123456");
             EXPECT_EQ(Text("edtOperatorNumber").toStdString(), "27");
         }},
    });
    // A failure keeps what the fields showed.
    reg->Reset();
    // The answers of 1 come with a failing code, so the fields keep 123456 and 27 from the row
    // before.
    reg->Answer("PaxmoCreateMac", 0x33, {{"OperatorNumber", 1}, {"KPKNumber", 1}});
    Click("btnCreateMac");
    EXPECT_EQ(Text("edtMacValue").toStdString(), "123456");
    // The label counts characters: "Блок" is 4, whatever its byte length.
    EXPECT_EQ(Find<QLabel>("lblDataLength")->text().toStdString(), "4");
    Click("btnClear");
    EXPECT_EQ(Find<QLabel>("lblDataLength")->text().toStdString(), "0");
    // Two lines go as one block with CR LF between them, counted so.
    Find<QPlainTextEdit>("memTextBlock")->setPlainText(QStringLiteral("ab\ncd"));
    // "ab", a CR LF pair and "cd" make 2 + 2 + 2 = 6.
    EXPECT_EQ(Find<QLabel>("lblDataLength")->text().toStdString(), "6");
    reg->Reset();
    Click("btnAddTextBlock");
    const auto calls = reg->CallsOf("PaxmoAddTextBlock");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_NE(calls[0].Input("TextBlock"), nullptr);
    // The memo's line break reaches the register as "\r\n".
    EXPECT_EQ(*calls[0].Input("TextBlock"), vontel::Value(vontel::Text(u"ab\r\ncd")));
}

TEST_F(PaxmoPageTest, TextSignedAndTheCodeShown)
{
    Open<TfmPaxmoText>();
    // At 246 characters the text is one longer than the 245 of a block, so it needs two blocks.
    Find<QPlainTextEdit>("memData")->setPlainText(QString(246, u'ж'));
    EXPECT_EQ(Find<QLabel>("lblDataLength")->text().toStdString(), "246");
    reg->Answer("PaxmoCreateMac", 0, {{"KPKNumber", 99}});
    Driver();
    journal->clear();
    Click("btnCreateMac");
    const std::string first = "set TextBlock=" + QString(245, u'ж').toStdString();
    // The buffer is cleared first. Block 0 carries 245 characters and block 1 the remaining one.
    // `TextBlockNumber` is then set to the block count, 2, before `PaxmoCreateMac`.
    EXPECT_EQ(Taken(), (std::vector<std::string>{"call PaxmoClearBuffer=0", "set TextBlockNumber=0", first,
                                                 "call PaxmoAddTextBlock=0", "set TextBlockNumber=1", "set TextBlock=ж",
                                                 "call PaxmoAddTextBlock=0", "set TextBlockNumber=2",
                                                 "call PaxmoCreateMac=0"}));
    EXPECT_EQ(Text("edtMacValue").toStdString(), "99");

    // A failure leaves the code empty.
    reg->Reset();
    // `PaxmoClearBuffer` failing with 0x33 stops the signing before any code is shown.
    reg->Answer("PaxmoClearBuffer", 0x33);
    Click("btnCreateMac");
    EXPECT_TRUE(Text("edtMacValue").isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
} // namespace quorbin::testing
