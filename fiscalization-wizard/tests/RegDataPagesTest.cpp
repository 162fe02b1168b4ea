/*
 * Drives the real wizard pages inside the PageWindow fixture. reg() is a scripted register: Answer
 * queues replies per call name, consumed in order, and Codes queues return codes. Log() lists the
 * calls the page made, and dialogs stubs message boxes, button answers and file pickers.
 * Controller() holds the shared TRegParams, which a page reads when shown and writes on Next,
 * along with the next page class. Tests open a page with Open<T>(), find widgets by object name,
 * click Next, then check the log, the messages, the stored parameters and the next page.
 * window.reset() closes the page so the next Open starts fresh.
 */
#include "PageWindow.h"
#include "WizardUtils.h"
#include "fmuFFD.h"
#include "fmuINN.h"
#include "fmuOFDParams.h"
#include "fmuReasonCodes.h"
#include "fmuSelectNetType.h"
#include "fmuUserParams.h"
#include "fmuWorkMode.h"

#include <EditTypingLimit.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>

namespace pellingo {
namespace {

using ::testing::ElementsAre;
using testing::PageWindow;

using RegDataPages = PageWindow;

TEST_F(RegDataPages, FormatVersionPreselectedFromTheDevice)
{
    // Same mapping from the device's version to combo item as FFDItemOfVersion. Each pass resets
    // the register and rebuilds the window so the page reads the version again.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 2}};
    for (auto [version, item] : cases) {
        reg().Reset();
        reg().Answer("GetDeviceMetrics", 0, {{"UModel", vontel::Integer{16}}});
        reg().Answer("ReadTable", 0, {{"ValueOfFieldInteger", vontel::Integer{version}}});
        window.reset();
        Open<TfmFFD>();
        EXPECT_EQ(Find<QComboBox>("cbbFFD")->currentIndex(), item) << version;
        // Reset before each pass clears the log, so every pass logs only the model query and the
        // single table read.
        EXPECT_THAT(Log(), ElementsAre("GetDeviceMetrics", "read 10.1.4")) << "family A keeps it in table 10";
    }
    // Item 1 is stored as format value 3 on Next.
    Find<QComboBox>("cbbFFD")->setCurrentIndex(1);
    ClickNext();
    EXPECT_EQ(Controller().RegParams.FFD, 3);
}

TEST_F(RegDataPages, OFDPageInTheSetupRouteWritesServerAndPort)
{
    // In the OFD setup route with an OFD table, the page reads the current server and then the
    // port. The two ReadTable answers are queued in that order, a string and then an integer.
    Controller().IsOFDSettingMode = true;
    Controller().RegParams.OFDEnabled = true;
    reg().Answer("ReadTable", 0, {{"ValueOfFieldString", vontel::FromUtf8("ofd.old")}});
    reg().Answer("ReadTable", 0, {{"ValueOfFieldInteger", vontel::Integer{7001}}});
    Open<TfmOFDParams>();
    EXPECT_EQ(Find<QLineEdit>("edtOFDServer")->text(), "ofd.old");
    EXPECT_EQ(Find<QLineEdit>("edtOFDPort")->text(), "7001");
    for (const auto& [name, value] : {std::pair{"edtOFDServer", "ofd.new"}, {"edtOFDPort", "21101"}, {"edtOFDName", "ОФД"},
                                      {"edtOFDUrl", "ofd.ru"}, {"edtINNOFD", "1234567894"}, {"edtTaxOfficeURL", "nalog.ru"}})
        Find<QLineEdit>(name)->setText(QString::fromUtf8(value));
    // The log is cleared so that only the calls made by Next are compared.
    reg().Reset();
    ClickNext();
    EXPECT_TRUE(dialogs.messages.empty());
    // No message means all checks passed. The server is written and then the port, the port after
    // a "struct" query, and then the route moves to the network-type page.
    EXPECT_THAT(Log(), ElementsAre("param 73", "write 19.1.1=ofd.new", "param 73", "struct 19..2", "write 19.1.2=21101"));
    EXPECT_EQ(Controller().NextPageClass, &TfmSelectNetType::staticMetaObject);
    EXPECT_EQ(Controller().RegParams.OFDPort, 21101);
}

TEST_F(RegDataPages, OFDPageWithoutAnOFDTableReadsNoServer)
{
    // OFDEnabled is left false, so the server edit is disabled and no server is read. A name
    // already in the parameters is kept, while three other fields of table 18 are still read.
    Controller().RegParams.OFDName = "Chosen before";
    Open<TfmOFDParams>();
    EXPECT_FALSE(Find<QLineEdit>("edtOFDServer")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>("edtOFDName")->text(), "Chosen before") << "a value chosen is not read again";
    EXPECT_THAT(Log(), ElementsAre("param 72", "read 18.1.11", "param 72", "read 18.1.12", "param 72", "read 18.1.13"));
}

TEST_F(RegDataPages, OFDTemplateOpenedAndAMalformedOneChangesNothing)
{
    Open<TfmOFDParams>();
    // write creates a file in the fixture's dir and returns its path, which is queued as the file
    // dialog's answer.
    auto write = [&](const char* name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    Find<QLineEdit>("edtOFDServer")->setText("keep me?");
    // The template holds only the name and the INN. Fields missing from a file are cleared, the
    // disabled server edit included.
    dialogs.fileNames = {write("two.xml", "<OFDParams><OFDName>ОФД</OFDName><INNOFD>1</INNOFD></OFDParams>")};
    Find<QPushButton>("btnOpenFile")->click();
    EXPECT_EQ(Find<QLineEdit>("edtOFDServer")->text(), "") << "disabled edits are filled too";
    EXPECT_EQ(Find<QLineEdit>("edtOFDName")->text(), "ОФД");
    // A malformed file raises one message and leaves the edits as they were, so the file is parsed
    // in full before any edit is filled.
    dialogs.fileNames = {write("bad.xml", "<OFDParams><OFDName>x</OFDParams>")};
    Find<QPushButton>("btnOpenFile")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(Find<QLineEdit>("edtOFDName")->text(), "ОФД");
    // Saving to a name without an extension produces saved.xml.
    dialogs.fileNames = {dir.filePath("saved")};
    Find<QPushButton>("btnSaveFile")->click();
    EXPECT_TRUE(QFile::exists(dir.filePath("saved.xml")));
}

TEST_F(RegDataPages, UserPageAsksAboutThePlaceOfSettlementFor105)
{
    // FFD 2 with an address but no place: the first Next asks a warning question with Ok and
    // Cancel. dialogs.answers is consumed in order, Cancel for the question and then Ok for the
    // place message that follows.
    Controller().RegParams.FFD = 2;
    Open<TfmUserParams>();
    Find<QLineEdit>("edtUser")->setText("ООО");
    Find<QLineEdit>("edtOperator")->setText("Иванов");
    Find<QLineEdit>("edtAddress")->setText("Москва");
    Find<QLineEdit>("edtPaymentPlace")->clear();
    Find<QLineEdit>("edtSenderEmail")->setText("a@b.ru");
    dialogs.answers = {QMessageBox::Cancel, QMessageBox::Ok};
    ClickNext();
    EXPECT_THAT(Messages(), ElementsAre("Не введено место расчета\nПродолжить?", "Введите значение \"Место расчетов\"!"));
    EXPECT_EQ(dialogs.messages[0].title, "Внимание");
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(dialogs.messages[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    // The second Next gets past the question, stores the address and moves on to the INN page.
    ClickNext();
    EXPECT_EQ(Controller().RegParams.Address, "Москва");
    EXPECT_EQ(Controller().NextPageClass, &TfmINN::staticMetaObject);
}

// A new route (the work types clear the parameters) shows neither the cashier's INN, the automat
// number nor the reasons of the route before; the same route shown again keeps what was entered.
TEST_F(RegDataPages, ARouteStartsWithoutTheCashierINNAutomatNumberAndReasonsOfTheLast)
{
    Controller().RegParams.FFD = 2;
    auto* user = Open<TfmUserParams>();
    Find<QLineEdit>("edtUser")->setText("ООО");
    Find<QLineEdit>("edtOperator")->setText("Иванов");
    Find<QLineEdit>("edtAddress")->setText("Москва");
    Find<QLineEdit>("edtPaymentPlace")->setText("Магазин");
    Find<QLineEdit>("edtSenderEmail")->setText("a@b.ru");
    Find<QLineEdit>("edtCashierINN")->setText("500100732259");
    ClickNext();
    ASSERT_EQ(Controller().RegParams.CashierINN, "500100732259");
    // Showing the page again on the same route keeps the cashier INN. After ClearRegParams the
    // next FormShow empties the edit.
    user->FormShow();
    EXPECT_EQ(Find<QLineEdit>("edtCashierINN")->text(), "500100732259") << "the same route";
    Controller().ClearRegParams();
    user->FormShow();
    EXPECT_EQ(Find<QLineEdit>("edtCashierINN")->text(), "") << "the next route";

    window.reset();
    Controller().RegParams.FirstTime = true;
    // FirstTime stays true for this page's parts. A tax box is needed for Next to pass, and
    // work-mode bit 2 is the automatic mode whose number edtAutomatNumber holds.
    auto* mode = Open<TfmWorkMode>();
    Find<QCheckBox>("chkTax1")->setChecked(true);
    Find<QCheckBox>("chkWorkMode2")->click();
    Find<QLineEdit>("edtAutomatNumber")->setText("A-17");
    Find<QComboBox>("cbReasonCode")->setCurrentIndex(2);
    Find<QLineEdit>("edtReasonCodes")->setText("2147483649");
    ClickNext();
    ASSERT_EQ(Controller().RegParams.AutomatNumber, "A-17");
    mode->FormShow();
    EXPECT_EQ(Find<QLineEdit>("edtAutomatNumber")->text(), "A-17") << "the same route";
    EXPECT_EQ(Find<QComboBox>("cbReasonCode")->currentIndex(), 2);
    EXPECT_EQ(Find<QLineEdit>("edtReasonCodes")->text(), "2147483649");
    Controller().ClearRegParams();
    Controller().RegParams.FirstTime = true;
    // After ClearRegParams the automat number is empty, the reason combo is back at item 0 and the
    // codes edit shows "0".
    mode->FormShow();
    EXPECT_EQ(Find<QLineEdit>("edtAutomatNumber")->text(), "") << "the next route";
    EXPECT_EQ(Find<QComboBox>("cbReasonCode")->currentIndex(), 0);
    EXPECT_EQ(Find<QLineEdit>("edtReasonCodes")->text(), "0");
}

// A re-registration starts from what the register holds. The family that takes the extended work
// mode and the agent sign as tags holds them in its fiscal storage's registration only, and has no
// tags for the modes of format 1.2, so it is offered none; another model holds them in table 18.
TEST_F(RegDataPages, ReRegistrationStartsFromWhatTheRegisterHolds)
{
    // Builds one TLV record: the tag as low then high byte, a length of 1 as two bytes, then the
    // one value byte.
    auto record = [](int tag, char value) {
        const std::string bytes{static_cast<char>(tag & 0xFF), static_cast<char>(tag >> 8), 1, 0, value};
        return vontel::BytesToText(bytes);
    };
    // Returns the indices 0 to 6 of the checked boxes named prefix plus bit.
    auto checked = [this](const char* prefix) {
        std::vector<int> bits;
        for (int bit = 0; bit < 7; ++bit)
            if (Find<QCheckBox>((prefix + std::to_string(bit)).c_str())->isChecked()) bits.push_back(bit);
        return bits;
    };
    auto enabled = [this] {
        std::vector<int> bits;
        for (int bit = 0; bit < 7; ++bit)
            if (Find<QCheckBox>(("chkWorkModeEx" + std::to_string(bit)).c_str())->isEnabled()) bits.push_back(bit);
        return bits;
    };
    // FirstTime false makes this a re-registration, with FFD 4.
    Controller().RegParams.FirstTime = false;
    Controller().RegParams.FFD = 4;
    const vontel::ScriptedRegister::Properties registration = {
        {"TaxType", vontel::Integer{2}}, {"WorkMode", vontel::Integer{1}}, {"WorkModeEx", vontel::Integer{4}},
        {"DocumentNumber", vontel::Integer{7}}};

    reg().Answer("GetDeviceMetrics", 0, {{"UModel", vontel::Integer{16}}});
    reg().Answer("FNGetFiscalizationResult", 0, registration);
    reg().Answer("FNReadFiscalDocumentTLV", 0, {{"TLVData", record(1126, 1)}});
    reg().Answer("FNReadFiscalDocumentTLV", 0, {{"TLVData", record(1057, 4)}});
    // The third read returns code 8, and the log shows no read after it, so a non-zero code ends
    // the reading of records.
    reg().Codes("FNReadFiscalDocumentTLV", {8});
    Open<TfmWorkMode>();
    EXPECT_THAT(Log(), ElementsAre("GetDeviceMetrics", "FNGetFiscalizationResult", "FNRequestFiscalDocumentTLV",
                                   "FNReadFiscalDocumentTLV", "FNReadFiscalDocumentTLV",
                                   "FNReadFiscalDocumentTLV -> 8"))
        << "nothing from table 18, which that family never gets";
    EXPECT_EQ(*reg().CallsOf("FNRequestFiscalDocumentTLV").at(0).Input("DocumentNumber"),
              vontel::Value(vontel::Integer{7}));
    EXPECT_THAT(checked("chkWorkModeEx"), ElementsAre(2)) << "lottery";
    // Only bits 0 to 3 are enabled for this family at FFD 4, matching OfferedWorkModesEx(4, true).
    EXPECT_THAT(enabled(), ElementsAre(0, 1, 2, 3));
    EXPECT_THAT(checked("chkAgent"), ElementsAre(2)) << "payment agent";
    EXPECT_TRUE(Find<QCheckBox>("chkTax1")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("chkWorkMode0")->isChecked());
    ClickNext();
    EXPECT_EQ(Controller().RegParams.WorkModeEx, 4);
    // The agent value 4 (bit 2) comes from the record written with value 4.
    EXPECT_EQ(Controller().RegParams.Agent, 4);

    // Records that cannot be read leave the agent boxes unchecked; the mode still comes.
    window.reset();
    reg().Reset();
    Controller().RegParams.WorkModeEx = kNotChosen;
    Controller().RegParams.Agent = kNotChosen;
    reg().Answer("GetDeviceMetrics", 0, {{"UModel", vontel::Integer{16}}});
    reg().Answer("FNGetFiscalizationResult", 0, registration);
    // A failed TLV request means no records are read. The mode still comes from the fiscalization
    // result, but no agent box is checked.
    reg().Codes("FNRequestFiscalDocumentTLV", {55});
    Open<TfmWorkMode>();
    EXPECT_THAT(checked("chkWorkModeEx"), ElementsAre(2));
    EXPECT_THAT(checked("chkAgent"), ElementsAre());

    window.reset();
    reg().Reset();
    Controller().RegParams.WorkModeEx = kNotChosen;
    Controller().RegParams.Agent = kNotChosen;
    // For this model table 18 is read before the fiscalization result. The first answer, 8,
    // becomes agent bit 3, and the second, 0x41 (bits 0 and 6), becomes the extended modes.
    reg().Answer("GetDeviceMetrics", 0, {{"UModel", vontel::Integer{17}}});
    reg().Answer("ReadTable", 0, {{"ValueOfFieldInteger", vontel::Integer{8}}});
    reg().Answer("ReadTable", 0, {{"ValueOfFieldInteger", vontel::Integer{0x41}}});
    reg().Answer("FNGetFiscalizationResult", 0, registration);
    Open<TfmWorkMode>();
    EXPECT_THAT(Log(), ElementsAre("GetDeviceMetrics", "param 72", "read 18.1.16", "param 72", "read 18.1.21",
                                   "FNGetFiscalizationResult"));
    EXPECT_THAT(checked("chkWorkModeEx"), ElementsAre(0, 6)) << "excise goods and insurance, from the table";
    EXPECT_THAT(enabled(), ElementsAre(0, 1, 2, 3, 4, 5, 6));
    EXPECT_THAT(checked("chkAgent"), ElementsAre(3));
}

// On a re-registration the names come from the device; a long one is shown and registered whole.
TEST_F(RegDataPages, LongNamesReadFromTheDeviceAreRegisteredWhole)
{
    Controller().RegParams.FFD = 2;
    // The user name is 5 + 92 + 3 = 100 characters and the address is 11 + 109 = 120. The four
    // ReadTable answers are taken as user, operator, address and place, in that order.
    const QString user = QStringLiteral("ООО «") + QString(92, u'Я') + QStringLiteral("» 1");
    const QString address = QStringLiteral("г. Москва, ") + QString(109, u'д');
    ASSERT_EQ(user.size(), 100);
    reg().Answer("ReadTable", 0, {{"ValueOfFieldString", vontel::FromUtf8(user.toStdString())}});
    reg().Answer("ReadTable", 0, {{"ValueOfFieldString", vontel::FromUtf8("Иванов")}});
    reg().Answer("ReadTable", 0, {{"ValueOfFieldString", vontel::FromUtf8(address.toStdString())}});
    reg().Answer("ReadTable", 0, {{"ValueOfFieldString", vontel::FromUtf8("Магазин")}});
    Open<TfmUserParams>();
    EXPECT_EQ(Find<QLineEdit>("edtUser")->text(), user);
    EXPECT_EQ(Find<QLineEdit>("edtAddress")->text(), address);
    ClickNext();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(Controller().RegParams.User, user);
    EXPECT_EQ(Controller().RegParams.Address, address);
    // The place of settlement keeps its limit of 256 for what is typed.
    auto* place = Find<QLineEdit>("edtPaymentPlace");
    place->clear();
    // Typing 260 characters leaves 256, because the place edit's typing limit stops the rest.
    QTest::keyClicks(place, QString(260, u'm'));
    EXPECT_EQ(place->text().size(), 256);
}

TEST_F(RegDataPages, INNPageLengthsAndTheDevicesNumbersOnAReRegistration)
{
    // Yur true sets a typing limit of 10 on the INN edit, the same length as INNLength(true). A
    // first registration hides the info label and leaves the INN editable.
    Controller().Yur = true;
    Controller().RegParams.FirstTime = true;
    auto* page = Open<TfmINN>();
    EXPECT_EQ(common::TypingLimit(Find<QLineEdit>("edtINN")), 10);
    EXPECT_TRUE(Find<QLabel>("lblInfo")->isHidden());
    EXPECT_TRUE(Find<QLineEdit>("edtINN")->isEnabled());

    window.reset();
    Controller().Yur = false;
    Controller().RegParams.FirstTime = false;
    Controller().RegParams.NewFN = false;
    // The INN is read with a trailing blank and shown without it. Without a new fiscal storage the
    // INN edit is greyed and the info label is shown.
    reg().Answer("ReadTable", 0, {{"ValueOfFieldString", vontel::FromUtf8("500100732259 ")}});
    reg().Answer("ReadTable", 0, {{"ValueOfFieldString", vontel::FromUtf8("0000000001012345")}});
    page = Open<TfmINN>();
    EXPECT_EQ(Find<QLineEdit>("edtINN")->text(), "500100732259");
    EXPECT_EQ(Find<QLineEdit>("edtRNM")->text(), "0000000001012345");
    EXPECT_FALSE(Find<QLineEdit>("edtINN")->isEnabled()) << "greyed";
    EXPECT_FALSE(Find<QLabel>("lblInfo")->isHidden());
    const QString serial = "0012345678901234";
    Find<QLineEdit>("edtRNM")->setText(MakeRNM("1", "500100732259", serial));
    // The serial answer is read during Next, when the RNM typed above is checked against it.
    reg().Answer("ReadSerialNumber", 0, {{"SerialNumber", vontel::FromUtf8(serial.toStdString())}});
    ClickNext();
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text.toStdString());
    EXPECT_EQ(Controller().RegParams.INN, "500100732259");

    // With a new fiscal storage the device's numbers are shown and may be changed.
    window.reset();
    // With NewFN the same numbers are read, but both edits stay enabled and the label stays
    // hidden.
    Controller().RegParams.NewFN = true;
    reg().Reset();
    reg().Answer("ReadTable", 0, {{"ValueOfFieldString", vontel::FromUtf8("500100732259")}});
    reg().Answer("ReadTable", 0, {{"ValueOfFieldString", vontel::FromUtf8("0000000001012345")}});
    page = Open<TfmINN>();
    EXPECT_EQ(Find<QLineEdit>("edtINN")->text(), "500100732259");
    EXPECT_EQ(Find<QLineEdit>("edtRNM")->text(), "0000000001012345");
    EXPECT_TRUE(Find<QLineEdit>("edtINN")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>("edtRNM")->isEnabled());
    EXPECT_TRUE(Find<QLabel>("lblInfo")->isHidden());
    (void)page;
}

TEST_F(RegDataPages, WorkModeNeedsATaxBoxAndTheReasonCodesDialogKeepsBit31)
{
    Controller().RegParams.FirstTime = true;
    Controller().RegParams.FFD = 4;
    TfmReasonCodes dialog;
    Open<TfmWorkMode>();
    // The reason label is hidden on a first registration, and Next without a tax box raises the
    // tax message.
    EXPECT_TRUE(Find<QLabel>("lblReasonCode")->isHidden()) << "a first registration has no reason";
    ClickNext();
    EXPECT_THAT(Messages(), ElementsAre("Внимание!\nВыберите систему налогообложения"));

    Find<QLineEdit>("edtReasonCodes")->setText("2147483649");
    std::vector<int> checked;
    // The zero timer runs inside the dialog's modal loop. It records the number in each checked
    // box's object name, the digits after its seventh character, and accepts so that the click
    // returns.
    QTimer::singleShot(0, &dialog, [&] {
        for (QCheckBox* box : dialog.Boxes())
            if (box->isChecked()) checked.push_back(box->objectName().mid(7).toInt());
        dialog.accept();
    });
    Find<QPushButton>("btnSelectReasonCodes")->click();
    // "2147483649" is 0x80000001, so boxes 0 and 31 are checked, and accepting keeps the text
    // unchanged.
    EXPECT_THAT(checked, ElementsAre(0, 31));
    EXPECT_EQ(Find<QLineEdit>("edtReasonCodes")->text(), "2147483649");
    EXPECT_EQ(dialog.Boxes().size(), 23);
    EXPECT_EQ(dialog.Boxes().front()->text(), "1. Замена фискального накопителя");

    Find<QCheckBox>("chkTax1")->setChecked(true);
    Find<QCheckBox>("chkWorkModeEx6")->setChecked(true);
    ClickNext();
    // chkTax1 stores 2 (bit 1) and chkWorkModeEx6 stores 0x40 (bit 6).
    EXPECT_EQ(Controller().RegParams.TaxSystem, 2);
    EXPECT_EQ(Controller().RegParams.WorkModeEx, 0x40);
    EXPECT_EQ(Controller().RegParams.ReasonCodesEx, 2147483649u);
}

} // namespace
} // namespace pellingo
