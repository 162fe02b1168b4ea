// "Фискализация ФН", the reason-code dialog and "РНМ" offscreen against a scripted register; and
// end to end: registration, result, status, restart of the emulator program, re-registration and
// closing the fiscal mode over a pseudo-terminal.
#include "EditTypingLimit.h"
#include "EmulatorProcess.h"
#include "PageFixture.h"
#include "PortMap.h"
#include "StartupDialogs.h"
#include "VirtualRegister.h"
#include "fmuFN.h"
#include "fmuFNFiscalization.h"
#include "fmuRNM.h"
#include "fmuReasonCodes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <filesystem>

namespace quorbin::testing {
namespace {

using vontel::FromUtf8;

// The test literals are UTF-8 Cyrillic, so they are turned into QString with fromUtf8 before they
// are compared.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// The dialog table for TStartupDialogs: the class name paired with its window title.
// DialogFromThePage uses it to get the single reason-code dialog.
constexpr TDialogEntry kDialogs[] = {{"TfmReasonCodes", "Коды причин изменения сведений о ККТ"}};

class FiscalizationPageTest : public PageTest {
protected:
    QString Memo() { return Find<QPlainTextEdit>("Memo")->toPlainText(); }
    QLineEdit* Edit(const char* name) { return Find<QLineEdit>(name); }
    QCheckBox* Box(const char* name) { return Find<QCheckBox>(name); }
};

// Each RunTable row names a button, a step before the click, the property and call lines expected
// in the journal, and the checks made after the click.
TEST_F(FiscalizationPageTest, Buttons)
{
    Open<TfmFNFiscalization>();
    // The INN comes padded with spaces and is expected back trimmed. TaxType 0b100011 is 35,
    // WorkMode 0b000101 is 5, and WorkModeEx 0b1000000 sets bit 6 only.
    reg->Answer("FNGetFiscalizationResultByNumber", 0,
                {{"INN", FromUtf8(" 7700000000 ")}, {"KKTRegistrationNumber", FromUtf8("0000000001043105")},
                 {"TaxType", 0b100011}, {"WorkMode", 0b000101}, {"WorkModeEx", 0b1000000},
                 {"RegistrationReasonCode", 7}, {"DocumentNumber", 3}});
    // The answer code 0x34 is the 52 in the expected log. The string is still shown in the memo.
    reg->Answer("FNGetDocumentAsString", 0x34, {{"StringForPrinting", FromUtf8("ОТЧЕТ О РЕГИСТРАЦИИ\nИНН: 1")}});
    // The TLV bytes are expected in the memo as spaced upper-case hex pairs.
    reg->Answer("FNRequestRegistrationTLV", 0, {{"TLVData", vontel::BytesToText(std::string("\xF2\x03\x01\x00\x05", 5))}});
    RunTable({
        {"btnFNBeginRegistrationReport", [&] { Find<QComboBox>("cbReportTypeInt")->setCurrentIndex(2); },
         {"set ReportTypeInt=2", "call FNBeginRegistrationReport=0"}, [&] { EXPECT_TRUE(Memo().isEmpty()); }},
        {"btnFNGetFiscalizationResultByNumber", [&] { Edit("edtRegistrationNumber")->setText(QStringLiteral("2")); },
         {"set RegistrationNumber=2", "call FNGetFiscalizationResultByNumber=0"},
         [&] {
             EXPECT_TRUE(Memo().startsWith(U(" Запрос итогов фискализации ФН по номеру\n ---")));
             // Code 7 lies outside the five known reason codes, so the text is "Неизвестный код".
             EXPECT_TRUE(Memo().contains(U(" Код причины перерегистрации: 7, Неизвестный код\n")));
             EXPECT_EQ(Edit("edtINN")->text(), QStringLiteral("7700000000"));
             EXPECT_EQ(Edit("edtKKTRegistrationNumber")->text(), QStringLiteral("0000000001043105"));
             // 35 = 32 + 2 + 1, so the boxes for bits 0, 1 and 5 are checked and bit 2 is not.
             EXPECT_EQ(Edit("edtTaxType")->text(), QStringLiteral("35"));
             EXPECT_TRUE(Box("chbTax0")->isChecked() && Box("chbTax1")->isChecked() && Box("chbTax5")->isChecked());
             EXPECT_FALSE(Box("chbTax2")->isChecked());
             EXPECT_EQ(Edit("edtWorkMode")->text(), QStringLiteral("5"));
             EXPECT_TRUE(Box("chbWorkMode2")->isChecked());
             // Work mode 5 has bit 2 set, which enables the automat number edit.
             EXPECT_TRUE(Edit("edtAutomatNumber")->isEnabled());
             // WorkModeEx 64 checks only the box for bit 6.
             EXPECT_TRUE(Box("chkWorkModeEx6")->isChecked());
             EXPECT_FALSE(Box("chkWorkModeEx0")->isChecked());
         }},
        // Whatever the driver returns is shown, also after an error.
        {"btnFNGetDocumentAsString", {},
         {"set RequestDocumentType=1", "set ShowTagNumber=True", "set RegistrationNumber=2", "call FNGetDocumentAsString=52"},
         [&] { EXPECT_EQ(Memo(), U("ОТЧЕТ О РЕГИСТРАЦИИ\nИНН: 1")); }},
        {"btnFNRequestRegistrationTLV", [&] { Edit("edtTagNumber")->setText(QStringLiteral("1010")); },
         {"set TagNumber=1010", "set RegistrationNumber=2", "call FNRequestRegistrationTLV=0"},
         [&] { EXPECT_EQ(Memo(), QStringLiteral("F2 03 01 00 05")); }},
    });
}

// A wrong INN length is refused before anything is set or sent.
TEST_F(FiscalizationPageTest, WrongINNLengthSendsNothing)
{
    Open<TfmFNFiscalization>();
    Find<QPlainTextEdit>("Memo")->setPlainText(QStringLiteral("kept"));
    Edit("edtINN")->setText(QStringLiteral("7700000000"));
    // The driver is made before the journal is cleared, so Taken() below holds only what the click
    // itself caused.
    Driver();
    journal->clear();
    // The INN type combo is still at index 0, which wants 12 digits, so a 10-digit INN is refused
    // with one message.
    Click("btnFNBuildReregistrationReport");
    EXPECT_TRUE(Taken().empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, U("Длина ИНН должна быть 12 символов"));
    // The memo keeps its earlier text because the refusal comes before the result is shown.
    EXPECT_EQ(Memo(), QStringLiteral("kept"));
}

// The boxes build the codes; "Автоматический режим" enables the automat number; the INN type
// sets the INN's length.
TEST_F(FiscalizationPageTest, BoxesBuildTheCodes)
{
    Open<TfmFNFiscalization>();
    EXPECT_FALSE(Edit("edtAutomatNumber")->isEnabled());
    // Tax boxes 1 and 4 give 2 + 16 = 18. Work-mode boxes 1 and 2 give 2 + 4 = 6, and bit 2
    // enables the automat number.
    for (const char* box : {"chbTax1", "chbTax4", "chbWorkMode1", "chbWorkMode2"}) Box(box)->click();
    EXPECT_EQ(Edit("edtTaxType")->text(), QStringLiteral("18"));
    EXPECT_EQ(Edit("edtWorkMode")->text(), QStringLiteral("6"));
    EXPECT_TRUE(Edit("edtAutomatNumber")->isEnabled());
    Box("chkWorkModeEx3")->click(); // extended boxes leave the work mode alone
    EXPECT_EQ(Edit("edtWorkMode")->text(), QStringLiteral("6"));
    // INN type index 0 limits typing to 12 characters and index 1 to 10, the same lengths
    // CheckINNLength demands.
    EXPECT_EQ(common::TypingLimit(Edit("edtINN")), 12);
    Find<QComboBox>("cbINNType")->setCurrentIndex(1);
    EXPECT_EQ(common::TypingLimit(Edit("edtINN")), 10);
}

// The automat number goes to the automat table only with "Автоматический режим" checked.
TEST_F(FiscalizationPageTest, RegistrationThroughThePage)
{
    Open<TfmFNFiscalization>();
    // The automat number is filled in, but the automatic box stays unchecked, so no parameter 75
    // is read and no automat table is written.
    Edit("edtAutomatNumber")->setText(QStringLiteral("A1"));
    // The first model-parameter answer gives the table number; the second, 16, makes the sequence
    // skip all table writes.
    reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", 18}});
    reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", 16}}); // type 2: no table writes
    reg->Answer("FNBuildRegistrationReport", 0, {{"DocumentNumber", 1}, {"FiscalSign", 5}});
    Click("btnFNBuildRegistrationReport");
    // Only calls are listed here: two parameter reads and the report, with no table call.
    EXPECT_EQ(reg->CallNames(), (std::vector<std::string>{"ReadModelParamValue", "ReadModelParamValue", "FNBuildRegistrationReport"}));
    EXPECT_EQ(Memo(), U(" Сформировать отчет о регистрации ККТ\n ----------------------------------------\n"
                        " Номер ФД                : 1\n Фискальный признак      : 5"));
}

class ReasonCodesTest : public PageTest {};

TEST_F(ReasonCodesTest, SetCodeAndGetCode)
{
    TfmReasonCodes dialog;
    // The table gives 23 boxes, for bits 0..21 and 31, as the last case below shows.
    EXPECT_EQ(dialog.findChildren<QCheckBox*>().size(), 23);
    const struct {
        std::uint32_t set, get;
    } cases[] = {{0, 0}, {1, 1}, {0x80000000u, 0x80000000u}, {0x3FFFFF, 0x3FFFFF}, {0xFFFFFFFFu, 0x803FFFFFu}};
    for (const auto& c : cases) {
        dialog.SetCode(c.set);
        EXPECT_EQ(dialog.GetCode(), c.get) << c.set;
    }
    EXPECT_EQ(dialog.findChild<QCheckBox*>(QStringLiteral("chbReason31"))->text(), U("32. Иные причины"));
    EXPECT_EQ(dialog.findChild<QCheckBox*>(QStringLiteral("chbReason0"))->text(), U("1. Замена фискального накопителя"));
}

// "..." opens the dialog with the edit's code; only "OK" writes the code back.
TEST_F(ReasonCodesTest, DialogFromThePage)
{
    // The dialog is made once here, outside the page, and the page's "..." button reuses it.
    TStartupDialogs startup(kDialogs);
    auto* dialog = StartupDialog<TfmReasonCodes>();
    ASSERT_NE(dialog, nullptr);
    Open<TfmFNFiscalization>();
    Find<QLineEdit>("edtReasonCodeEx")->setText(QStringLiteral("5"));
    // The modal dialog blocks inside Click. A zero-time timer lets the lambda act once the
    // dialog's event loop is running.
    QTimer::singleShot(0, dialog, [dialog] {
        // The edit's 5 has been handed to the dialog before it is shown.
        EXPECT_EQ(dialog->GetCode(), 5u);
        dialog->SetCode(0);
        dialog->findChild<QCheckBox*>(QStringLiteral("chbReason31"))->setChecked(true);
        QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    Click("btnReasonCodes");
    // Only bit 31 was checked before "OK", so the edit shows 2^31 in decimal.
    EXPECT_EQ(Find<QLineEdit>("edtReasonCodeEx")->text(), QStringLiteral("2147483648"));
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->SetCode(1);
        // Closing without "OK" must leave the edit as it was, even though SetCode(1) changed the
        // boxes.
        dialog->close();
    });
    Click("btnReasonCodes");
    EXPECT_EQ(Find<QLineEdit>("edtReasonCodeEx")->text(), QStringLiteral("2147483648"));
    // Picking reason codes never talks to the register.
    EXPECT_TRUE(reg->Calls().empty());
}

// The wheel moves the scroll box; with Shift sideways.
TEST_F(ReasonCodesTest, WheelScrolls)
{
    TfmReasonCodes dialog;
    // The small size makes the 23 long labels overflow in both directions, so both bars get a
    // range; the two ASSERTs check this.
    dialog.resize(300, 150);
    dialog.show();
    QScrollBar* vertical = dialog.ScrollBox()->verticalScrollBar();
    QScrollBar* horizontal = dialog.ScrollBox()->horizontalScrollBar();
    ASSERT_GT(vertical->maximum(), 0);
    ASSERT_GT(horizontal->maximum(), 0);
    auto wheel = [&](Qt::KeyboardModifiers modifiers) {
        // The angle delta is (0, -60), a turn downward.
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -60), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        // The event is sent to the viewport, where the dialog's event filter catches it.
        QCoreApplication::sendEvent(dialog.ScrollBox()->viewport(), &event);
    };
    wheel(Qt::NoModifier);
    // With y = -60 the bar moves forward by 60, or to its maximum if that is smaller.
    EXPECT_EQ(vertical->value(), std::min(60, vertical->maximum()));
    EXPECT_EQ(horizontal->value(), 0);
    wheel(Qt::ShiftModifier);
    // With Shift held the same y delta moves the horizontal bar.
    EXPECT_EQ(horizontal->value(), std::min(60, horizontal->maximum()));
}

class RNMPageTest : public PageTest {};

TEST_F(RNMPageTest, GenerateWithoutADeviceCall)
{
    Open<TfmRNM>();
    const struct {
        const char *number, *inn, *serial, *rnm;
    } cases[] = {
        {"1", "7700000000", "12345", "0000000001043105"},
        {"", "", "", "0000000000027160"},
    };
    for (const auto& c : cases) {
        Find<QLineEdit>("edtNumber")->setText(QString::fromUtf8(c.number));
        Find<QLineEdit>("edtINN")->setText(QString::fromUtf8(c.inn));
        Find<QLineEdit>("edtSerial")->setText(QString::fromUtf8(c.serial));
        Click("btnGenerateRNM");
        EXPECT_EQ(Find<QLineEdit>("edtRNM")->text().toStdString(), c.rnm);
    }
    // Both numbers are computed without any device call.
    EXPECT_TRUE(reg->Calls().empty());
    EXPECT_TRUE(Find<QAbstractButton>("btnGenerateRNM")->isEnabled());
}

TEST_F(RNMPageTest, ReadSerialNumber)
{
    Open<TfmRNM>();
    // The serial number the scripted register returns is expected in the edit unchanged.
    reg->Answer("ReadSerialNumber", 0, {{"SerialNumber", FromUtf8("0012345678901234")}});
    RunTable({{"btnReadSerialNumber", {}, {"call ReadSerialNumber=0"},
               [&] { EXPECT_EQ(Find<QLineEdit>("edtSerial")->text(), QStringLiteral("0012345678901234")); }}});
}

// The pages over COM7, the emulator program on a pseudo-terminal with its state in a folder.
class FiscalStorageEndToEndTest : public PageTest {
protected:
    // The COM number the driver opens. PortMap maps it to the emulator's pseudo-terminal.
    static constexpr int kCom = 7;
    void SetUp() override
    {
        PageTest::SetUp();
        UseVirtualRegister();
        // A model that keeps the extended work mode and reason codes in its fiscal-storage table.
        std::filesystem::create_directories(dir_ / "emulator");
        // The model parameter is written into the emulator's database before the process starts,
        // so that the process reads it at start.
        emu::VirtualRegister(dir_ / "emulator/emulator.db").SetModelParam(32, vontel::Integer{6});
        StartEmulator();
    }
    void TearDown() override
    {
        // The pages go first, then the driver is freed, and only then is the emulator stopped.
        status.reset();
        page.reset();
        FreeDriver();
        emulator.reset();
        PageTest::TearDown();
    }
    void StartEmulator()
    {
        // The driver is let go before the old process ends. The new process keeps the same state
        // folder, so the register's state carries over.
        FreeDriver();
        emulator.reset();
        emulator = std::make_unique<emu::EmulatorProcess>(std::vector<std::string>{"--state-dir", dir_ / "emulator"});
        // Each process gets its own pseudo-terminal, so COM7 is pointed at the new slave path on
        // every start.
        common::PortMap().SetTarget(kCom, emulator->SlavePath());
        Driver().setComNumber(kCom);
        // A loaded test run keeps the emulator program waiting for its disk: it may answer later
        // than the 100 ms a byte a device is given.
        Driver().setTimeout(2000);
    }
    QString StatusMemo()
    {
        // The status page's own button fills its memo, and the result code is expected to be 0.
        QTest::mouseClick(status->findChild<QAbstractButton*>(QStringLiteral("btnFNGetStatus")), Qt::LeftButton);
        EXPECT_EQ(Driver().ResultCode(), 0);
        return status->findChild<QPlainTextEdit*>(QStringLiteral("Memo"))->toPlainText();
    }
    QString Memo() { return Find<QPlainTextEdit>("Memo")->toPlainText(); }

    std::unique_ptr<emu::EmulatorProcess> emulator;
    std::unique_ptr<TfmFN> status;
};

TEST_F(FiscalStorageEndToEndTest, RegisterRestartReregisterClose)
{
    Open<TfmFNFiscalization>();
    status = std::make_unique<TfmFN>();
    status->show();
    // The registration number is the one GenerateWithoutADeviceCall computes for number 1, INN
    // 7700000000 and serial 12345.
    Find<QLineEdit>("edtKKTRegistrationNumber")->setText(QStringLiteral("0000000001043105"));
    Click("btnFNBuildRegistrationReport");
    ASSERT_EQ(Driver().ResultCode(), 0) << Memo().toStdString();
    EXPECT_TRUE(Memo().contains(U(" Номер ФД                : ")));
    Click("btnFNGetFiscalizationResult");
    EXPECT_TRUE(Memo().contains(U(" ИНН                     : 500100732259")));
    EXPECT_TRUE(Memo().contains(U(" Рег. номер ККТ          : 0000000001043105")));
    EXPECT_TRUE(Memo().contains(U(" Расширенные признаки работы ККТ: 0")));
    EXPECT_TRUE(StatusMemo().contains(U("   Открыт фискальный режим: [да]")));

    // The register stays registered in the next run of the program.
    StartEmulator();
    // The phase prints as HexAndNumber(3), that is "03h, 3", after a restart of the emulator.
    EXPECT_TRUE(StatusMemo().contains(U(" Состояние фазы жизни    : 03h, 3")));

    // Re-registration with a reason code; version 3 of the documents takes the extended codes.
    TDriver& drv = Driver();
    // Table 17, field 17 is the field the registration sequence reads as the format version.
    // Writing "3" makes the extended codes go into field 22.
    drv.setTableNumber(17);
    drv.setRowNumber(1);
    drv.setFieldNumber(17);
    drv.setValueOfFieldString(u"3");
    ASSERT_EQ(drv.WriteTable(), 0);
    // Reason index 2 is sent as code 3 (index plus one), which prints as "Изменение реквизитов".
    Find<QComboBox>("cbReasonCode")->setCurrentIndex(2);
    // Code 4 sets bit 2 of the extended reasons, and the result is expected to list that reason as
    // [да].
    Find<QLineEdit>("edtReasonCodeEx")->setText(QStringLiteral("4"));
    Click("btnFNBuildReregistrationReport");
    ASSERT_EQ(Driver().ResultCode(), 0) << Memo().toStdString();
    // The re-registration is the second registration, so it is number 2.
    Find<QLineEdit>("edtRegistrationNumber")->setText(QStringLiteral("2"));
    Click("btnFNGetFiscalizationResultByNumber");
    EXPECT_TRUE(Memo().contains(U(" Код причины перерегистрации: 3, Изменение реквизитов\n")));
    EXPECT_TRUE(Memo().contains(U("   Изменение наименования пользователя контрольно-кассовой техники: [да]")))
        << Memo().toStdString();
    Click("btnFNGetDocumentAsString");
    EXPECT_TRUE(Memo().contains(U("Код причины перерегистрации (1101): 3")));

    // Closing the fiscal mode, after the confirmation.
    dialogs.answers.push_back(QMessageBox::Ok);
    QTest::mouseClick(status->findChild<QAbstractButton*>(QStringLiteral("btnFNCloseFiscalMode")), Qt::LeftButton);
    EXPECT_EQ(Driver().ResultCode(), 0);
    const QString afterClose = StatusMemo();
    EXPECT_TRUE(afterClose.contains(U("   Закрыт фискальный режим: [да]")));
    // The closed storage takes no second closing and no registration.
    dialogs.answers.push_back(QMessageBox::Ok);
    QTest::mouseClick(status->findChild<QAbstractButton*>(QStringLiteral("btnFNCloseFiscalMode")), Qt::LeftButton);
    // A second close on closed storage must fail with a non-zero code.
    EXPECT_NE(Driver().ResultCode(), 0);
    StartEmulator();
    // The closed state survives a restart of the emulator.
    EXPECT_TRUE(StatusMemo().contains(U("   Закрыт фискальный режим: [да]")));
}

} // namespace
} // namespace quorbin::testing
