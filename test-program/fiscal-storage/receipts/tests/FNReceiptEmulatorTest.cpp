// A receipt through the driver's serial link to the emulator program on a pseudo-terminal: the
// customer's address and data, a checked and accepted marking code, an item with the agent page's
// data, a close with two payments; "Данные" reads the document back as TLV with every tag sent,
// and "Архив ФН" then finds the one notification on the marked goods.
#include "EmulatorProcess.h"
#include "FNStorage.h"
#include "FNTagCoding.h"
#include "PageFixture.h"
#include "PortMap.h"
#include "VirtualRegister.h"
#include "fmuFNAgent.h"
#include "fmuFNArchive.h"
#include "fmuFNCheckAttributes.h"
#include "fmuFNData.h"
#include "fmuFNOperation.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace quorbin::testing {
namespace {

// The COM number the driver is set to; PortMap points it at the emulator's pseudo-terminal in
// SetUp.
constexpr int kCom = 9;
const std::string kGS = "\x1D";
// Segments are joined by the group separator byte, and the last segment is 88 filler characters.
const std::string kMarkingCode = "0104600000000008" "21" "ABCDEFGHIJKLM" + kGS + "91" + "EE10" + kGS + "92" + std::string(88, 'k');

QString U(const char* text) { return QString::fromUtf8(text); }

// The expected bytes of a text tag: the text as the driver encodes it, compared with the raw TLV
// value.
std::string Cp1251(const char* utf8) { return vontel::TextToBytes(vontel::FromUtf8(utf8)); }

// Records by tag, in order.
using Records = std::multimap<int, std::string>;
// Flattens one TLV level into a multimap, keeping repeated tags; nested values stay raw, and
// calling Parse on such a value reads the next level.
Records Parse(std::string_view tlv)
{
    Records records;
    emu::ForEachTagRecord(tlv, [&](int tag, std::string_view value) { records.emplace(tag, std::string(value)); });
    return records;
}

// Expects exactly one record of the tag; when the tag is absent it returns an empty string, so the
// comparison that follows fails instead of the test crashing.
std::string One(const Records& records, int tag)
{
    EXPECT_EQ(records.count(tag), 1u) << tag;
    auto it = records.find(tag);
    return it == records.end() ? std::string() : it->second;
}

class ReceiptEmulatorTest : public PageTest {
protected:
    // The state directory and XDG_RUNTIME_DIR are placed under dir_, and the emulator is started
    // named "rcp", so its database is stateDir + "/rcp.db".
    void SetUp() override
    {
        PageTest::SetUp();
        QLocale::setDefault(QLocale::c());
        ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
        stateDir = dir_ / "emulator";
        std::filesystem::create_directories(stateDir);
        UseVirtualRegister();
        emulator = std::make_unique<emu::EmulatorProcess>(std::vector<std::string>{"--name", "rcp", "--state-dir", stateDir});
        common::PortMap().SetTarget(kCom, emulator->SlavePath());
        Driver().setComNumber(kCom);
        // A loaded test run keeps the emulator program waiting for its disk: it may answer later
        // than the 100 ms a byte a device is given.
        Driver().setTimeout(2000);
    }
    void TearDown() override
    {
        // Teardown order: the pages first, then the driver, and the emulator last.
        operation.reset();
        agent.reset();
        page.reset();
        FreeDriver();
        emulator.reset();
        PageTest::TearDown();
    }
    // Records a failure when the child is missing, but still returns null.
    template <class W = QWidget>
    static W* In(QWidget* owner, const char* name)
    {
        W* w = owner->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void Press(QWidget* owner, const char* name) { QTest::mouseClick(In<QAbstractButton>(owner, name), Qt::LeftButton); }
    // A step counts as done when the driver's last result is 0 and no message box was shown.
    void ExpectDone(const char* step)
    {
        EXPECT_EQ(Driver().ResultCode(), 0) << step << ": " << vontel::ToUtf8(Driver().ResultCodeDescription());
        EXPECT_TRUE(dialogs.messages.empty()) << step << ": " << dialogs.messages.front().text.toStdString();
    }

    std::string stateDir;
    std::unique_ptr<emu::EmulatorProcess> emulator;
    TPages pages;
    std::unique_ptr<TfmFNAgent> agent;
    std::unique_ptr<TfmFNOperation> operation;
};

TEST_F(ReceiptEmulatorTest, ReceiptReadBackWithItsTagsAndItsNotification)
{
    TDriver& drv = Driver();
    // A session must be open before a receipt can start.
    ASSERT_EQ(drv.FNOpenSession(), 0) << vontel::ToUtf8(drv.ResultCodeDescription());

    // The customer.
    auto& attributes = Open<TfmFNCheckAttributes>();
    // The phone number goes through the e-mail field and comes back under tag 1008.
    In<QLineEdit>(&attributes, "edtCustomerEmail")->setText(U("+79001234567"));
    Press(&attributes, "btnFNSendCustomerEmail");
    ExpectDone("e-mail");
    In<QLineEdit>(&attributes, "edtCustomer")->setText(U("Иванов Иван"));
    In<QLineEdit>(&attributes, "edtCustomerINN")->setText(U("500100732259"));
    In<QDateEdit>(&attributes, "dtCustomerBirthday")->setDate(QDate(1990, 1, 2));
    In<QLineEdit>(&attributes, "edtCustomerDocumentData")->setText(U("4500 123456"));
    In<QLineEdit>(&attributes, "edtCustomerAddress")->setText(U("Москва"));
    Press(&attributes, "btnSendCustomerInfo");
    ExpectDone("customer");

    // The marking code of the item, checked and accepted.
    drv.setBarCode(vontel::BytesToText(kMarkingCode));
    drv.setItemStatus(1);
    drv.setCheckItemMode(0);
    drv.setTLVDataHex(u"");
    ASSERT_EQ(drv.FNCheckItemBarcode(), 0) << vontel::ToUtf8(drv.ResultCodeDescription());
    ASSERT_EQ(drv.FNAcceptMarkingCode(), 0) << vontel::ToUtf8(drv.ResultCodeDescription());

    // The item with the agent's data.
    agent = std::make_unique<TfmFNAgent>();
    agent->SetOwner(&pages);
    // Agent sign 6 is expected back under 1222 as the single byte 0x40, which is 1 << 6.
    In<QCheckBox>(agent.get(), "chkAgentSign6")->setChecked(true);
    for (const char* box : {"chkTag1075", "chkTag1044", "chkTag1074", "chkTag1005", "chkTag1016"})
        In<QCheckBox>(agent.get(), box)->setChecked(false);
    // Two comma-separated phones are given, so 1073 is expected twice inside 1223.
    In<QLineEdit>(agent.get(), "edtTag1073")->setText(U("+79001112233,+79001112244"));
    In<QLineEdit>(agent.get(), "edtTag1026")->setText(U("Оператор"));
    In<QLineEdit>(agent.get(), "edtSupplierINN")->setText(U("7700000000"));
    In<QLineEdit>(agent.get(), "edtTag1171")->setText(U("+79004445566"));
    In<QLineEdit>(agent.get(), "edtTag1225")->setText(U("ООО Поставщик"));
    operation = std::make_unique<TfmFNOperation>();
    // The operation page shares its owner with the agent page, so OperationAgent finds it there.
    operation->SetOwner(&pages);
    operation->show();
    In<QLineEdit>(operation.get(), "edtName")->setText(U("Товар"));
    In<QLineEdit>(operation.get(), "edtPrice")->setText(U("100"));
    In<QLineEdit>(operation.get(), "edtQuantity")->setText(U("2"));
    Press(operation.get(), "btnFNOperationAgent");
    ExpectDone("item");

    // Closed with cash and a card.
    In<QLineEdit>(operation.get(), "edtSumm1")->setText(U("50"));
    In<QLineEdit>(operation.get(), "edtSumm2")->setText(U("150"));
    Press(operation.get(), "btnFNCloseCheckEx");
    ExpectDone("close");
    const QStringList closeLines = In<QPlainTextEdit>(operation.get(), "memResult")->toPlainText().split(u'\n');
    ASSERT_EQ(closeLines.size(), 3) << closeLines.join(u'|').toStdString();
    // The second of the three CloseLines lines carries the document number after ':'.
    const QString number = closeLines[1].mid(closeLines[1].indexOf(u':') + 1).trimmed();
    operation->SetOwner(nullptr);
    agent->SetOwner(nullptr);

    // "Данные" reads the receipt back as TLV.
    auto& data = Open<TfmFNData>();
    In<QLineEdit>(&data, "edtDocumentNumber")->setText(number);
    Press(&data, "btnReadFiscalDocumentTLV");
    EXPECT_TRUE(dialogs.messages.empty());
    QByteArray bytes = QByteArray::fromHex(In<QPlainTextEdit>(&data, "Memo")->toPlainText().remove(u' ').toLatin1());
    const Records receipt = Parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // Amounts are in kopecks: price 100 gives 10000 (1079), the total 200 gives 20000 (1043,
    // 1020), Summ1 50 gives 5000 (1031) and Summ2 150 gives 15000 (1081).
    EXPECT_EQ(One(receipt, 1040), emu::VLN(number.toUInt(), 4));
    EXPECT_EQ(One(receipt, 1054), std::string(1, '\1'));
    EXPECT_EQ(One(receipt, 1020), emu::VLN(20000, 4));
    EXPECT_EQ(One(receipt, 1008), "+79001234567");
    EXPECT_EQ(One(receipt, 1031), emu::VLN(5000));
    EXPECT_EQ(One(receipt, 1081), emu::VLN(15000));
    const Records customer = Parse(One(receipt, 1256));
    EXPECT_EQ(One(customer, 1227), Cp1251("Иванов Иван"));
    EXPECT_EQ(One(customer, 1228), "500100732259");
    // The birthday set as 1990-01-02 comes back as the text "02.01.1990".
    EXPECT_EQ(One(customer, 1243), "02.01.1990");
    EXPECT_EQ(One(customer, 1244), "643");
    EXPECT_EQ(One(customer, 1245), "21");
    EXPECT_EQ(One(customer, 1246), "4500 123456");
    EXPECT_EQ(One(customer, 1254), Cp1251("Москва"));
    const Records item = Parse(One(receipt, 1059));
    EXPECT_EQ(One(item, 1030), Cp1251("Товар"));
    EXPECT_EQ(One(item, 1079), emu::VLN(10000));
    // The quantity 2 comes back as two bytes.
    EXPECT_EQ(One(item, 1023), std::string("\0\2", 2));
    EXPECT_EQ(One(item, 1043), emu::VLN(20000));
    EXPECT_EQ(One(item, 1214), std::string(1, '\1'));
    EXPECT_EQ(One(item, 1212), std::string(1, '\1'));
    EXPECT_EQ(One(item, 1222), std::string(1, '\x40'));
    EXPECT_EQ(One(item, 1226), "7700000000");
    const Records agentData = Parse(One(item, 1223));
    EXPECT_EQ(agentData.count(1073), 2u);
    EXPECT_EQ(One(agentData, 1026), Cp1251("Оператор"));
    const Records supplier = Parse(One(item, 1224));
    EXPECT_EQ(One(supplier, 1171), "+79004445566");
    EXPECT_EQ(One(supplier, 1225), Cp1251("ООО Поставщик"));

    // The accepted code made one notification, which "Архив ФН" finds and confirms.
    {
        // The scope closes the probe before the archive page reads the register.
        emu::VirtualRegister probe(stateDir + "/rcp.db");
        EXPECT_EQ(emu::FNNotificationCount(probe.Snapshot()), 1);
    }
    auto& archive = Open<TfmFNArchive>();
    dialogs.fileNames = {QString::fromStdString(dir_ / "notices")};
    // The first save writes "notices.report" and confirms the one notification, so the second save
    // finds none.
    Press(&archive, "btnSaveNotifications");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, U("Файл успешно сохранен"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "notices.report"));
    dialogs.messages.clear();
    dialogs.fileNames = {QString::fromStdString(dir_ / "again")};
    Press(&archive, "btnSaveNotifications");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, U("Нет ни одного уведомления"));
}

} // namespace
} // namespace quorbin::testing
