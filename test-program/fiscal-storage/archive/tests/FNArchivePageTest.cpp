// "Архив ФН" offscreen: the buttons' calls as a table, the notification edits following "all",
// and both exports against the virtual register in this process: the archive file of each type,
// a stopped export, the notifications written and confirmed (a second export finds none), an
// overrun that ends it before anything is written or confirmed.
#include "DeviceState.h"
#include "FNStorage.h"
#include "PageFixture.h"
#include "VirtualRegister.h"
#include "fmuFNArchive.h"

#include "Cp1251.h"
#include "ResultCodes.h"
#include "FileUtils.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QSpinBox>
#include <QTemporaryDir>

namespace quorbin::testing {
namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

std::uint32_t Le32(const std::string& s, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(s[at + static_cast<std::size_t>(i)]);
    return v;
}

class ArchivePageTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        QLocale::setDefault(QLocale::c());
    }
    // The page over a virtual register of this process, which the test seeds.
    void UseOwnRegister()
    {
        hook.reset();
        hook = std::make_unique<vontel::ScopedCreateHook>([this](vontel::Vontel& v) {
            v.setLink(std::make_shared<vontel::DirectLink>(device));
            v.setJournal(journal);
        });
    }
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    std::string Read(const char* name) const { return common::ReadFileData(Path(name).toStdString()); }
    QString Percent() { return Find<QLabel>("lblPercent")->text(); }

    std::shared_ptr<emu::VirtualRegister> device = std::make_shared<emu::VirtualRegister>(std::string());
    QTemporaryDir dir;
};

TEST_F(ArchivePageTest, Buttons)
{
    Open<TfmFNArchive>();
    reg->Answer("FNGetStatus", 0, {{"DocumentNumber", 41}});
    reg->Answer("FNBeginReadNotifications", 0, {{"NotificationNumber", 8}, {"NotificationCount", 12}});
    RunTable({
        {"btnReadLastDoc", {}, {"call FNGetStatus=0"}, [&] { EXPECT_EQ(Find<QSpinBox>("seLastDocumentNumber")->value(), 41); }},
        {"btnGetNotificationCount", {}, {"call FNBeginReadNotifications=0"}, [&] {
             EXPECT_EQ(Find<QLineEdit>("edtFirstNotification")->text(), U("8"));
             EXPECT_EQ(Find<QLineEdit>("edtNotificationCount")->text(), U("12"));
         }},
    });
    EXPECT_FALSE(Find<QAbstractButton>("btnStop")->isEnabled());
    // The range edits follow "all".
    EXPECT_FALSE(Find<QLineEdit>("edtFirstNotification")->isEnabled());
    Find<QCheckBox>("chkDownloadAll")->click();
    EXPECT_TRUE(Find<QLineEdit>("edtFirstNotification")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>("edtNotificationCount")->isEnabled());
    // Last below first: the message after the file was chosen, nothing read.
    Find<QSpinBox>("seFirstDocumentNumber")->setValue(5);
    Find<QSpinBox>("seLastDocumentNumber")->setValue(4);
    reg->Reset();
    reg->Answer("FNGetStatus", 0, {{"SerialNumber", vontel::FromUtf8("12")}});
    dialogs.fileNames = {Path("arc")};
    Click("btnReadFNArchive");
    ASSERT_EQ(dialogs.proposedNames.size(), 1u) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text.toStdString());
    EXPECT_EQ(dialogs.proposedNames.back(), U("Arc_0000000000000012_05_04"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, U("Номер последнего документа не может быть меньше номера первого документа"));
    EXPECT_TRUE(reg->CallsOf("FNBeginReadArchive").empty());
}

TEST_F(ArchivePageTest, ArchiveOfEitherType)
{
    UseOwnRegister();
    device->Update([](emu::DeviceState& s) {
        for (int n = 1; n <= 3; ++n) {
            emu::FNDocument d;
            d.type = emu::kFNReceipt;
            d.number = n;
            d.sign = 1000u + static_cast<std::uint32_t>(n);
            emu::StoreFNDocument(s, d);
        }
    });
    Open<TfmFNArchive>();
    Find<QSpinBox>("seLastDocumentNumber")->setValue(3);
    // A name that already ends in the ".crpt" type's extension keeps it once: the dialog's
    // question about replacing a file saw that name.
    dialogs.fileNames = {Path("arc.crpt")};
    dialogs.filterIndexes = {0};
    Click("btnReadFNArchive");
    ASSERT_EQ(dialogs.messages.size(), 1u) << Driver().ResultCode();
    EXPECT_EQ(dialogs.messages[0].text, U("Файл успешно сохранен"));
    EXPECT_TRUE(dialogs.proposedNames.back().startsWith(U("Arc_"))) << dialogs.proposedNames.back().toStdString();
    EXPECT_TRUE(dialogs.proposedNames.back().endsWith(U("_01_03")));
    EXPECT_EQ(Percent(), U("100%"));
    EXPECT_FALSE(QFile::exists(Path("arc.crpt.crpt")));
    const std::string crpt = Read("arc.crpt");
    ASSERT_GE(crpt.size(), 25u);
    EXPECT_EQ(crpt.substr(0, 5), std::string("LFNA\x01", 5));
    EXPECT_EQ(Le32(crpt, 21), 3u);
    EXPECT_EQ(Le32(crpt, 25), 1u); // the first document's number
    // The text type, one document, a dotted name: written under the name the dialog asked about,
    // the type's extension put on by the dialog and by nothing after it.
    dialogs.messages.clear();
    Find<QSpinBox>("seFirstDocumentNumber")->setValue(2);
    Find<QSpinBox>("seLastDocumentNumber")->setValue(2);
    dialogs.fileNames = {Path("arc.v1")};
    dialogs.filterIndexes = {1};
    Click("btnReadFNArchive");
    EXPECT_TRUE(common::Cp1251ToUtf8(Read("arc.v1.txt")).starts_with("АРХИВ ФН")) << Read("arc.v1.txt");
    EXPECT_FALSE(QFile::exists(Path("arc.v1")));
    EXPECT_FALSE(QFile::exists(Path("arc.v1.txt.txt")));
    EXPECT_EQ(Percent(), U("100%"));
    EXPECT_FALSE(Find<QAbstractButton>("btnStop")->isEnabled());
}

TEST_F(ArchivePageTest, StoppedArchiveWritesNoFile)
{
    Open<TfmFNArchive>();
    Find<QSpinBox>("seLastDocumentNumber")->setValue(50);
    reg->Answer("FNGetStatus", 0, {{"SerialNumber", vontel::FromUtf8("1")}});
    // "Прервать" clicked while the third document is shown.
    auto* progress = Find<QProgressBar>("Progress");
    QObject::connect(progress, &QProgressBar::valueChanged, page.get(), [&](int value) {
        if (value == 3) Click("btnStop");
    });
    dialogs.fileNames = {Path("stopped")};
    Click("btnReadFNArchive");
    EXPECT_EQ(reg->CallsOf("FNReadArchiveItem").size(), 3u);
    EXPECT_TRUE(reg->CallsOf("FNSaveArchive").empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(Percent(), U("6%"));
    EXPECT_FALSE(Find<QAbstractButton>("btnStop")->isEnabled());
    EXPECT_TRUE(Find<QAbstractButton>("btnReadFNArchive")->isEnabled());
}

TEST_F(ArchivePageTest, NotificationsWrittenThenConfirmed)
{
    UseOwnRegister();
    std::string expected;
    device->Update([&](emu::DeviceState& s) {
        for (int n = 5; n <= 7; ++n) {
            const std::string notice = emu::MakeFNNotification(n, 2048 + static_cast<std::size_t>(n));
            emu::AddFNNotification(s, n, notice);
            expected += notice;
        }
    });
    Open<TfmFNArchive>();
    // A range of 0..0 draws as a busy bar: never, not even at the start.
    auto* progress = Find<QProgressBar>("Progress");
    bool busy = false;
    QObject::connect(progress, &QProgressBar::valueChanged, page.get(), [&] { busy = busy || progress->maximum() == 0; });
    dialogs.fileNames = {Path("notices")};
    Click("btnSaveNotifications");
    EXPECT_EQ(progress->maximum(), 6);
    ASSERT_EQ(dialogs.messages.size(), 1u) << Driver().ResultCode();
    EXPECT_EQ(dialogs.messages[0].text, U("Файл успешно сохранен"));
    const std::string file = Read("notices.report");
    ASSERT_EQ(file.size(), 375 + expected.size());
    EXPECT_EQ(file.substr(66, 20), std::string("LORVIK: Vontel ") + file.substr(81, 5));
    EXPECT_EQ(Le32(file, 359), 5u);
    EXPECT_EQ(Le32(file, 363), 7u);
    EXPECT_EQ(Le32(file, 367), 3u);
    EXPECT_EQ(file.substr(375), expected);
    EXPECT_EQ(Percent(), U("100%"));
    EXPECT_EQ(emu::FNNotificationCount(device->Snapshot()), 0);
    // A second export finds none once the file is chosen (the reading begins only then): no file.
    dialogs.messages.clear();
    dialogs.fileNames = {Path("again")};
    Click("btnSaveNotifications");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, U("Нет ни одного уведомления"));
    EXPECT_FALSE(QFile::exists(Path("again.report")));
    EXPECT_FALSE(busy);
    EXPECT_GT(progress->maximum(), 0);
    EXPECT_EQ(progress->value(), 0);
    EXPECT_EQ(Percent(), U("0%"));
}

// The save dialog notes how many notification readings had begun when it opened.
class NotingDialogs : public common::RecordingDialogs {
public:
    explicit NotingDialogs(const vontel::ScriptedRegister& reg) : FReg(reg) {}
    std::vector<std::size_t> begunAtDialog;

protected:
    QString chooseSaveFileName(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter,
                               const QString& defaultSuffix, int* filterIndex) override
    {
        begunAtDialog.push_back(FReg.CallsOf("FNBeginReadNotifications").size());
        return RecordingDialogs::chooseSaveFileName(parent, caption, fileName, filter, defaultSuffix, filterIndex);
    }

private:
    const vontel::ScriptedRegister& FReg;
};

TEST_F(ArchivePageTest, NotificationReadingBegunOnceAfterTheFileIsChosen)
{
    NotingDialogs noting(*reg);
    const common::ScopedDialogs scope(noting);
    Open<TfmFNArchive>();
    const std::string notice = emu::MakeFNNotification(3, 40);
    reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", 16}});
    reg->Answer("ReadTable", 0, {{"ValueOfFieldString", vontel::FromUtf8("1")}, {"ValueOfFieldInteger", 4}});
    reg->Answer("FNBeginReadNotifications", 0, {{"NotificationNumber", 3}, {"NotificationCount", 1}});
    reg->Answer("FNReadNotificationBlock", 0,
                {{"NotificationNumber", 3}, {"NotificationSize", static_cast<vontel::Integer>(notice.size())},
                 {"DataOffset", 0}, {"DataBlock", vontel::BytesToText(notice)}});
    reg->Answer("FNReadNotificationBlock", 8);

    // Cancelled: no reading left begun.
    Click("btnSaveNotifications");
    EXPECT_EQ(noting.saves.size(), 1u);
    EXPECT_TRUE(reg->CallsOf("FNBeginReadNotifications").empty());
    EXPECT_TRUE(noting.messages.empty());

    // Chosen: begun once, after the dialog, then read, written and confirmed.
    noting.fileNames = {Path("notices")};
    Click("btnSaveNotifications");
    ASSERT_EQ(noting.messages.size(), 1u);
    EXPECT_EQ(noting.messages[0].text, U("Файл успешно сохранен"));
    EXPECT_EQ(noting.begunAtDialog, (std::vector<std::size_t>{0, 0}));
    EXPECT_EQ(reg->CallsOf("FNBeginReadNotifications").size(), 1u);
    std::vector<std::string> names = reg->CallNames();
    const auto begun = std::find(names.begin(), names.end(), "FNBeginReadNotifications");
    EXPECT_EQ(std::vector<std::string>(begun, names.end()),
              (std::vector<std::string>{"FNBeginReadNotifications", "FNReadNotificationBlock", "FNConfirmNotificationRead"}));
    EXPECT_EQ(Read("notices.report").substr(375), notice);
}

TEST_F(ArchivePageTest, FaultsOfTheRegister)
{
    UseOwnRegister();
    const struct {
        const char* fault;
        const char* message; // none when the earlier ones are written
        int written, left;
    } cases[] = {
        {"overrun 2", "Уведомление 2: блоки больше объявленного размера", 0, 3},
        {"end 2", nullptr, 1, 2},
        {"offset 3", nullptr, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        device->Update([&](emu::DeviceState& s) {
            for (int n = 1; n <= 3; ++n) emu::AddFNNotification(s, n, emu::MakeFNNotification(n, 1500));
            s.values["fn.noticeFault"] = vontel::Value{vontel::FromUtf8(c.fault)};
        });
        Open<TfmFNArchive>();
        dialogs.messages.clear();
        dialogs.fileNames = {Path(c.fault)};
        Click("btnSaveNotifications");
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, c.message ? U(c.message) : U("Файл успешно сохранен"));
        const QString file = Path(c.fault) + U(".report");
        if (c.written == 0) {
            EXPECT_FALSE(QFile::exists(file));
        } else {
            EXPECT_EQ(Le32(common::ReadFileData(file.toStdString()), 367), static_cast<std::uint32_t>(c.written));
        }
        EXPECT_EQ(emu::FNNotificationCount(device->Snapshot()), c.left);
        device->Update([](emu::DeviceState& s) {
            for (int n = 1; n <= 3; ++n) emu::RemoveFNNotification(s, n);
        });
    }
}

// The register's side: the archive's order of calls, the tag-1162 filter, a confirmation with a
// wrong CRC, and a stored notification that fails its CRC (no file, nothing confirmed).
TEST_F(ArchivePageTest, VirtualRegisterArchiveAndNotifications)
{
    UseOwnRegister();
    device->Update([](emu::DeviceState& s) {
        for (int n = 1; n <= 3; ++n) {
            emu::FNDocument d;
            d.type = n == 2 ? emu::kFNOpenSession : emu::kFNReceipt;
            d.number = n;
            // Receipt 3 and the shift's opening carry tag 1162; only the receipt counts.
            if (n >= 2) d.fields["TLV"] = vontel::Value{vontel::BytesToText(std::string("\x8A\x04\x02\x00" "ab", 6))};
            emu::StoreFNDocument(s, d);
        }
        emu::AddFNNotification(s, 4, emu::MakeFNNotification(4, 40));
        std::string bad = emu::MakeFNNotification(5, 40);
        bad[10] ^= 0x55;
        emu::AddFNNotification(s, 5, bad);
    });
    TDriver& drv = Driver();
    drv.setDocumentNumber(1);
    EXPECT_EQ(drv.FNReadArchiveItem(), vontel::rc::NotInMode);
    EXPECT_EQ(drv.FNBeginReadArchive(), 0);
    drv.setDocumentNumber(9);
    EXPECT_EQ(drv.FNReadArchiveItem(), vontel::rc::NoData);
    for (int n = 1; n <= 3; ++n) {
        drv.setDocumentNumber(n);
        EXPECT_EQ(drv.FNReadArchiveItem(), 0);
    }
    drv.setFileName(Path("marked.crpt").toStdU16String());
    drv.setFNArchiveType(0);
    drv.setMarkingOnly(true);
    EXPECT_EQ(drv.FNSaveArchive(), 0);
    const std::string marked = Read("marked.crpt");
    ASSERT_GE(marked.size(), 30u);
    EXPECT_EQ(Le32(marked, 21), 1u);
    EXPECT_EQ(Le32(marked, 25), 3u);
    // A confirmation with another CRC is refused and leaves the notification.
    drv.setNotificationNumber(4);
    drv.setCheckSum(1);
    EXPECT_NE(drv.FNConfirmNotificationRead(), 0);
    EXPECT_EQ(emu::FNNotificationCount(device->Snapshot()), 2);
    // The page stops at the bad one: no file, nothing confirmed.
    Open<TfmFNArchive>();
    dialogs.fileNames = {Path("bad")};
    Click("btnSaveNotifications");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, U("Notification 5: Invalid CRC"));
    EXPECT_FALSE(QFile::exists(Path("bad.report")));
    EXPECT_EQ(emu::FNNotificationCount(device->Snapshot()), 2);
}

} // namespace
} // namespace quorbin::testing
