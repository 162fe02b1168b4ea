// The service and journal pages through the driver's serial link to the emulator program on a
// pseudo-terminal: a loader written to the SD card arrives byte for byte, a receipt closed on the
// register is found in the driver's receipt database, and a shift's control tape is read and saved.
#include "EmulatorProcess.h"
#include "PageFixture.h"
#include "PortMap.h"
#include "VirtualSale.h"
#include "fmuDB.h"
#include "fmuEJReadJournal.h"
#include "fmuSDCard.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <cstdlib>
#include <fstream>

namespace quorbin::testing {
namespace {

constexpr int kCom = 9;

class ServiceEndToEndTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        ::setenv("LORVIK_RECEIPT_DB", (dir_ / "receipts").c_str(), 1);
        UseVirtualRegister();
        emulator = std::make_unique<emu::EmulatorProcess>(
            std::vector<std::string>{"--state-dir", dir_ / "emulator", "--name", "e2e"});
        common::PortMap().SetTarget(kCom, emulator->SlavePath());
        Driver().setComNumber(kCom);
        // A loaded test run keeps the emulator program waiting for its disk: it may answer later
        // than the 100 ms a byte a device is given.
        Driver().setTimeout(2000);
    }
    void TearDown() override
    {
        page.reset();
        FreeDriver();
        emulator.reset();
        ::unsetenv("LORVIK_RECEIPT_DB");
        PageTest::TearDown();
    }
    QString Memo() { return Find<QPlainTextEdit>("Memo")->toPlainText(); }

    std::unique_ptr<emu::EmulatorProcess> emulator;
};

TEST_F(ServiceEndToEndTest, ALoaderWrittenToTheSDCardArrivesByteForByte)
{
    std::string data(0x7000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 31 + i / 256) & 0xFF);
    const std::string file = dir_ / "loader.bin";
    std::ofstream(file, std::ios::binary) << data;
    Open<TfmSDCard>();
    dialogs.fileNames = {QString::fromStdString(file)};
    Click("btnLoadLoader");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
    EXPECT_TRUE(Find<QLabel>("lblSuccess")->isVisible());
    QFile stored(QString::fromStdString(dir_ / "emulator/e2e.sdcard0.bin"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll().toStdString() == data, true);
}

TEST_F(ServiceEndToEndTest, AReceiptClosedEarlierIsFoundAndItsShiftTapeSaved)
{
    SellOnVirtualRegister(Driver(), "Сыр", 99900, 1);
    const vontel::Integer number = Driver().DocumentNumber();

    // The sum as the operator reads it, with the decimal comma.
    const ScopedLocale russian(QLocale(QLocale::Russian, QLocale::Russia));
    Open<TfmDB>();
    Find<QLineEdit>("edtDocumentNumber")->setText(QString::number(number));
    Click("btnFindDocument");
    EXPECT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
    EXPECT_EQ(Find<QLineEdit>("edtSumm")->text(), "9,99");
    EXPECT_TRUE(Memo().contains(QString::fromUtf8("Сыр")));

    Open<TfmEJReadJournal>();
    Find<QSpinBox>("seDayNumber1")->setValue(1);
    Find<QSpinBox>("seDayNumber2")->setValue(1);
    Click("btnEJReadJournal");
    EXPECT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
    const QString target = QString::fromStdString(dir_ / "tape.txt");
    dialogs.fileNames = {target};
    Click("btnSaveData");
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xCA\xCE\xCD\xD2\xD0\xCE\xCB\xDC\xCD\xC0\xDF \xCB\xC5\xCD\xD2\xC0\r\n"))); // КОНТРОЛЬНАЯ ЛЕНТА
    EXPECT_TRUE(bytes.contains(QByteArray("\xD1\xfb\xf0\r\n"))); // Сыр
}

} // namespace
} // namespace quorbin::testing
