// "Подпись текста" and "Запрос всего чека" against the emulator program on a pseudo-terminal: the
// code shown is the documented code over the text (docs/virtual-register-paxmo.md), and the
// register's last receipt lands in the receipt file.
#include "EmulatorProcess.h"
#include "FileUtils.h"
#include "PageFixture.h"
#include "PortMap.h"
#include "ReceiptFile.h"
#include "TempFolder.h"
#include "fmuPaxmoReceipt.h"
#include "fmuPaxmoText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdint>
#include <filesystem>

namespace quorbin::testing {
namespace {

constexpr int kCom = 12;

// The documented code: FNV-1a over the UTF-16LE bytes, top bit cleared.
std::int64_t DocumentedCode(const QString& text)
{
    std::uint32_t hash = 2166136261u;
    for (QChar ch : text) {
        for (std::uint8_t byte : {static_cast<std::uint8_t>(ch.unicode() & 0xFF), static_cast<std::uint8_t>(ch.unicode() >> 8)}) {
            hash ^= byte;
            hash *= 16777619u;
        }
    }
    return hash & 0x7FFFFFFFu;
}

class PaxmoEndToEndTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        UseVirtualRegister();
        emulator = std::make_unique<emu::EmulatorProcess>(std::vector<std::string>{"--state-dir", dir / "emulator"});
        common::PortMap().SetTarget(kCom, emulator->SlavePath());
        Driver().setComNumber(kCom);
        // The receipt is read until the first call that fails: under a loaded test run the
        // emulator may be slower than the 100 ms a byte a device is given.
        Driver().setTimeout(2000);
        std::filesystem::remove(GetReceiptFileName());
    }
    void TearDown() override
    {
        std::filesystem::remove(GetReceiptFileName());
        page.reset();
        FreeDriver();
        emulator.reset();
        PageTest::TearDown();
    }
    lorvik::testing::TempFolder dir;
    std::unique_ptr<emu::EmulatorProcess> emulator;
};

TEST_F(PaxmoEndToEndTest, ThousandCharacterTextSigned)
{
    Open<TfmPaxmoText>();
    QString text;
    for (int i = 0; i < 1000; ++i) text += QChar(i % 7 == 6 ? u' ' : static_cast<char16_t>(u'а' + i % 32));
    Find<QPlainTextEdit>("memData")->setPlainText(text);
    Click("btnCreateMac");
    ASSERT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
    EXPECT_EQ(Find<QLineEdit>("edtMacValue")->text().toLongLong(), DocumentedCode(text));
}

// A memo's text is its lines joined by CR LF: that is what is signed and what its length counts.
TEST_F(PaxmoEndToEndTest, MultiLineTextSignedWithCrLfBetweenLines)
{
    Open<TfmPaxmoText>();
    const QString crlf = QString::fromUtf8("Строка 1\r\n\r\nСтрока 3\r\n");
    Find<QPlainTextEdit>("memData")->setPlainText(QString(crlf).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(Find<QLabel>("lblDataLength")->text().toInt(), crlf.size());
    Click("btnCreateMac");
    ASSERT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
    EXPECT_EQ(Find<QLineEdit>("edtMacValue")->text().toLongLong(), DocumentedCode(crlf));
}

TEST_F(PaxmoEndToEndTest, LastReceiptAppendedToTheReceiptFile)
{
    Open<TfmPaxmoReceipt>();
    Click("btnReadWholeReceipt");
    EXPECT_TRUE(dialogs.messages.empty());
    const QString memo = Find<QPlainTextEdit>("Memo")->toPlainText();
    const QStringList lines = memo.split(u'\n');
    ASSERT_GE(lines.size(), 2) << memo.toStdString() << vontel::ToUtf8(Driver().ResultCodeDescription());
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("ЧЕК №"))) << memo.toStdString();
    EXPECT_EQ(lines[1].toStdString(), "ЗН ККТ 0012345678901234");
    EXPECT_EQ(common::ReadFileData(GetReceiptFileName()), EncodeReceipt(lines).toStdString());
}

} // namespace
} // namespace quorbin::testing
