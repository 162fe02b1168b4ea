// The window after the token page, offscreen: the service settings with their check-box rules and
// the write to the device, the account choice, the login and its checks, the merchant points, the
// registration and the login kept for the next run.
#include "WizardTesting.h"

#include "pages/DonePage.h"
#include "pages/FinanceServerPage.h"
#include "pages/MerchantPointsPage.h"
#include "pages/NewMerchantPage.h"
#include "pages/TechServerPage.h"

#include "LogSettings.h"
#include "LoginStore.h"
#include "RadioCheckList.h"

#include "Format.h"
#include "ResultCodes.h"

#include "RegistryKey.h"
#include "Translation.h"

#include "TestCertificates.h"
#include "TlsTestServer.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTranslator>

#include <gmock/gmock.h>

using namespace nimbar;
using namespace nimbar::testing;

namespace {

// Successful answer carrying the user token; later calls send that token as AuthToken.
const QString kAuthorized = QStringLiteral("{\"IsSucess\":true,\"SuccessUserToken\":\"USER-TOKEN\"}");
// Two points, so none is checked automatically; "Магазин у дома" is the second row.
const QString kTwoPoints =
    QStringLiteral("{\"IsSucess\":true,\"MerchantData\":[{\"Name\":\"Склад\"},{\"Name\":\"Магазин у дома\"}]}");
const QString kRegistered = QStringLiteral("{\"IsSucess\":true}");

class WizardAccountPages : public WizardTest {
protected:
    // Every test starts with a scripted device and token; tests needing the card state or the
    // device's own settings script the reads themselves.
    void SetUp() override
    {
        WizardTest::SetUp();
        ScriptDevice();
        ScriptToken();
    }
    TFinanceServerPage& Finance() const { return PageAs<TFinanceServerPage>(kFinanceServerPage); }
    TTechServerPage& Tech() const { return PageAs<TTechServerPage>(kTechServerPage); }
    TAuthAccountPage& Auth() const { return PageAs<TAuthAccountPage>(kAuthAccountPage); }
    TMerchantPointsPage& Points() const { return PageAs<TMerchantPointsPage>(kMerchantPointsPage); }

    // The window's own transport posts to the server, with the test client certificate.
    void UseService(test::TlsTestServer& server)
    {
        const test::TestCertificates& certs = test::TestCertificates::Get();
        ASSERT_TRUE(certs.ok()) << certs.error().toStdString();
        ASSERT_TRUE(server.Start());
        // QFile::copy does not overwrite an existing file, so a loop calling this again must
        // remove both files first.
        ASSERT_TRUE(QFile::copy(certs.trusted().clientCrt, programDir + u"/Client.crt"_qs));
        ASSERT_TRUE(QFile::copy(certs.trusted().clientKey, programDir + u"/Client.key"_qs));
        caFile = certs.trusted().caCrt;
        keyPassPhrase = QLatin1String(test::TestCertificates::kClientKeyPass);
        // With the scripted cloud off, requests go through the window's real transport to the TLS
        // server at cloudBaseUrl.
        scriptedCloud = false;
        cloudBaseUrl = server.Url(u"/api/"_qs);
    }
    // On the login page of an existing account, the login and password typed.
    void ToLogin()
    {
        // Scripted again because callers may have replaced the register with an empty one.
        ScriptDevice();
        ScriptReads(0, DeviceOwnSettings());
        ScriptToken();
        Open();
        ToTokenPage();
        ToAuthPage(TAccountChoice::UseProfile);
        TypeCredentials(u"owner@shop.example"_qs, u"secret"_qs);
    }
};

// Qt's own texts in Russian, as the program shows them, for the test's run.
class QtRussian {
public:
    QtRussian()
    {
        // True only when no "qtbase" translator is already a direct child of the application, so
        // the destructor removes only a translator this instance added.
        fInstalledHere = !QCoreApplication::instance()->findChild<QTranslator*>(kName, Qt::FindDirectChildrenOnly);
        common::InstallQtTranslation("RU");
    }
    ~QtRussian()
    {
        if (fInstalledHere)
            delete QCoreApplication::instance()->findChild<QTranslator*>(kName, Qt::FindDirectChildrenOnly);
    }

private:
    inline static const QString kName = u"qtbase"_qs;
    bool fInstalledHere;
};

TEST_F(WizardAccountPages, CheckBoxRules)
{
    Open();
    ToTokenPage();
    Forward();
    ASSERT_EQ(Page(), kFinanceServerPage);
    // The header text is compared exactly as the page sets it, leading line break included.
    EXPECT_EQ(window->HeaderText(), u"\r\nНАСТРОЙКИ ФИНАСОВОГО СЕРВЕРА"_qs);
    EXPECT_TRUE(Finance().QuilEnabledBox()->isChecked());
    EXPECT_EQ(Finance().QuilTimeoutField()->value(), 300);
    // Hiding goods is checked first, so that unchecking the server has something to clear.
    Finance().HideGoodsBox()->setChecked(true);
    Finance().QuilEnabledBox()->click();
    EXPECT_FALSE(Finance().HideGoodsBox()->isChecked()) << "unchecking the server clears hiding goods";
    EXPECT_FALSE(Finance().HideGoodsBox()->isEnabled());
    EXPECT_FALSE(Finance().QuilTimeoutField()->isEnabled());
    // Turning the server back on re-enables hiding goods but does not restore its earlier check.
    Finance().QuilEnabledBox()->click();
    EXPECT_TRUE(Finance().HideGoodsBox()->isEnabled());
    EXPECT_FALSE(Finance().HideGoodsBox()->isChecked());

    Forward();
    ASSERT_EQ(Page(), kTechServerPage);
    // The fixture's SetUp scripts no card read of its own, and this device counts as having a
    // card.
    EXPECT_TRUE(Tech().ManageAppsBox()->isChecked()) << "the device has an SD card";
    Tech().ZarnEnabledBox()->click();
    EXPECT_FALSE(Tech().ManageAppsBox()->isChecked());
    EXPECT_FALSE(Tech().ManageAppsBox()->isEnabled());
    EXPECT_FALSE(Tech().ZarnTimeoutField()->isEnabled());
}

TEST_F(WizardAccountPages, WithoutAnSdCardThePagesGoThreeFourSixAndWriteTheUntouchedFinanceSettings)
{
    // Card state 1 means no card, so the card-dependent route goes through page 4.
    ScriptReads(1, DeviceOwnSettings());
    Open();
    ToTokenPage();
    Forward();
    ASSERT_EQ(Page(), kNoSdPage);
    EXPECT_EQ(window->HeaderText(), u"\r\nВНИМАНИЕ - ОГРАНИЧЕНИЯ"_qs);
    Forward();
    ASSERT_EQ(Page(), kTechServerPage);
    EXPECT_FALSE(Tech().ManageAppsBox()->isEnabled());
    EXPECT_FALSE(Tech().ManageAppsBox()->isChecked());
    Tech().ZarnTimeoutField()->setValue(240);

    // The register is reset so Table23Writes holds only the write made on leaving page 6; the
    // table structure answer reports 12 fields.
    reg->Reset();
    reg->Answer("GetTableStruct", 0, {{"FieldNumber", vontel::Integer{12}}});
    reg->Answer("ReadTable", 0, {{"ValueOfFieldInteger", vontel::Integer{1}}}); // still no card
    Forward();
    ASSERT_EQ(Page(), kAccountChoicePage);
    // Each entry is field=value. Field 3 carries the 240 typed in the Zarn period, and field 5
    // stays 0 because the firmware box was disabled and unchecked.
    EXPECT_EQ(Table23Writes(), (std::vector<std::string>{"2=0", "4=300", "1=1", "3=240", "5=0", "12=0"}))
        << "Quil off, 300 seconds, goods shown: page 5 was never shown";
    // Counted after the reset, so this single call is the read-back that follows the write.
    EXPECT_EQ(reg->CallsOf("ReadSerialNumber").size(), 1u) << "read again after the write";
    EXPECT_FALSE(Tech().WaitLabel()->isVisible());

    // Back from page 7 leads to page 6, and without the card on to page 4.
    Back();
    // Back from page 7 returns to page 6 and, with no card, from there to page 4 rather than page
    // 5.
    EXPECT_EQ(Page(), kTechServerPage);
    Back();
    EXPECT_EQ(Page(), kNoSdPage);
}

// Firmware management: offered from the start with an SD card only, then exactly while the
// technical server is on; a settings file's choice is taken as it stands, under that rule.
TEST_F(WizardAccountPages, FirmwareManagementFollowsTheServerAndTheFile)
{
    struct Case {
        const char* name;
        // The value is inverted: 0 means a card is present and 1 means none.
        int sdCard;       // table 14 field 1: 0 = a card is present
        const char* file; // lines 1 to 6 of a settings file without the automatic run; none: by hand
        bool toggle;      // the user turns the server off and on again
        bool enabled, checked;
    };
    const Case cases[] = {
        {"no card", 1, nullptr, false, false, false},
        {"no card, server off and on again", 1, nullptr, true, true, false},
        {"a card", 0, nullptr, false, true, true},
        {"file without a card: firmware management 1", 1, "1\r\n0\r\n300\r\n1\r\n1\r\n120\r\n", false, true, true},
        {"file with a card: firmware management 0", 0, "1\r\n0\r\n300\r\n1\r\n0\r\n120\r\n", false, true, false},
        {"file: server off, firmware management 1", 0, "1\r\n0\r\n300\r\n0\r\n1\r\n120\r\n", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh window, register and settings file, so nothing carries over from
        // the case before.
        window.reset();
        QFile::remove(programDir + u"/auto.zvk"_qs);
        reg->Reset();
        ScriptDevice();
        ScriptToken();
        ScriptReads(c.sdCard, DeviceOwnSettings());
        if (c.file)
            WriteSettingsFile(QByteArray(c.file) + "\r\n\r\n\r\n0\r\n");
        Open();
        ToTokenPage();
        // Steps through page 4 or page 5, whichever the card state chooses, until page 6.
        while (Page() < kTechServerPage)
            Forward();
        ASSERT_EQ(Page(), kTechServerPage);
        if (c.toggle) {
            Tech().ZarnEnabledBox()->click();
            Tech().ZarnEnabledBox()->click();
            EXPECT_TRUE(Tech().ZarnEnabledBox()->isChecked());
        }
        EXPECT_EQ(Tech().ManageAppsBox()->isEnabled(), c.enabled);
        EXPECT_EQ(Tech().ManageAppsBox()->isChecked(), c.checked);
        Forward();
        // Both checks together prove that field 5 was written only with the value shown in the
        // box.
        EXPECT_THAT(Table23Writes(), ::testing::Contains(c.checked ? "5=1" : "5=0"));
        EXPECT_THAT(Table23Writes(), ::testing::Not(::testing::Contains(c.checked ? "5=0" : "5=1")));
    }
}

TEST_F(WizardAccountPages, AFailedWriteOrReadOfTheChosenSettingsKeepsPageSix)
{
    struct Case {
        const char* name;
        const char* failing;
        std::size_t writes;
    };
    // The counts follow the order of the calls. A failing WriteTable stops at the first field, one
    // write. A failing Connect comes after all six writes, during the read-back.
    const Case cases[] = {{"the write", "WriteTable", 1}, {"the read after it", "Connect", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reg->Reset();
        dialogs.messages.clear();
        ScriptDevice();
        ScriptReads(0, DeviceOwnSettings());
        ScriptToken();
        Open();
        ToTokenPage();
        Forward();
        Forward();
        ASSERT_EQ(Page(), kTechServerPage);
        reg->Reset();
        reg->Answer("GetTableStruct", 0, {{"FieldNumber", vontel::Integer{12}}});
        // Only the named call fails; every other call answers as scripted.
        reg->Codes(c.failing, {vontel::rc::NoLink});
        Forward();
        EXPECT_EQ(Page(), kTechServerPage);
        EXPECT_EQ(Table23Writes().size(), c.writes);
        // The box shows the driver's code and its description, formatted the same way the window
        // formats it.
        EXPECT_EQ(Boxes(), QStringList{Format(u"Ошибка работы с кассой: (%d) %s"_qs,
                                              {vontel::rc::NoLink, QString::fromStdU16String(
                                                                       vontel::ResultCodeDescription(vontel::rc::NoLink))})});
        // Both buttons are enabled and the wait label is hidden again after the failure.
        EXPECT_TRUE(window->ForwardButton()->isEnabled());
        EXPECT_TRUE(window->BackButton()->isEnabled());
        EXPECT_FALSE(Tech().WaitLabel()->isVisible());
    }
}

TEST_F(WizardAccountPages, TheSkipChoiceEndsTheWizard)
{
    Open();
    ToTokenPage();
    Forward();
    // Token page, then 5, 6 and the account choice; the device in this test has a card.
    Forward();
    Forward();
    ASSERT_EQ(Page(), kAccountChoicePage);
    EXPECT_FALSE(window->ForwardButton()->isEnabled()) << "nothing chosen yet";
    PageAs<TAccountChoicePage>(kAccountChoicePage).ChoiceButton(TAccountChoice::Skip)->click();
    // Choosing Skip turns Forward into a finish button and hides Cancel and Back.
    EXPECT_EQ(window->ForwardButton()->text(), u"Завершить"_qs);
    EXPECT_FALSE(window->CancelButton()->isVisible());
    EXPECT_FALSE(window->BackButton()->isVisible());
    // Captured before finishing, so the comparison below shows the finish wrote nothing more to
    // the device.
    const std::size_t writes = Table23Writes().size();
    Forward();
    EXPECT_FALSE(window->isVisible());
    // Finishing releases the engine as well as hiding the window.
    EXPECT_FALSE(window->HasEngine());
    EXPECT_TRUE(dialogs.messages.empty()) << "no question";
    EXPECT_EQ(Table23Writes().size(), writes) << "the chosen settings stay on the device";
}

TEST_F(WizardAccountPages, LoginChecks)
{
    Open();
    ToTokenPage();
    ToAuthPage(TAccountChoice::NewProfile);
    EXPECT_EQ(window->HeaderText(), u"\r\nСОЗДАНИЕ ЛИЧНОГО КАБИНЕТА"_qs);
    EXPECT_EQ(Auth().LoginLabel()->text(), u"Введите адрес эл.почты: "_qs);
    EXPECT_EQ(Auth().PasswordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Auth().RepeatedPasswordField()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Auth().RepeatedPasswordField()->isVisible());
    struct Case {
        const char* login;
        const char* password;
        const char* repeated;
        const char* message;
    };
    const Case cases[] = {
        {"user@example.ru", "   ", "   ", "Пароль не введен!"},
        {"user@ex.r", "secret", "secret", "Некорректный адрес электронной почты!"},
        {"user@example.ru", "secret", "secreT", "Пароли не совпадают!"},
    };
    for (const Case& c : cases) {
        dialogs.messages.clear();
        Auth().LoginField()->setText(QString::fromUtf8(c.login));
        Auth().PasswordField()->setText(QString::fromUtf8(c.password));
        Auth().RepeatedPasswordField()->setText(QString::fromUtf8(c.repeated));
        Forward();
        EXPECT_EQ(Page(), kAuthAccountPage);
        EXPECT_EQ(Boxes(), QStringList{QString::fromUtf8(c.message)});
    }
    // None of the three failures reached the service, so each was caught on the page itself.
    EXPECT_TRUE(cloud.methods.isEmpty()) << "nothing went to the service";

    // An existing account asks neither for an e-mail address nor for the password twice.
    Back();
    ToAuthPage(TAccountChoice::UseProfile);
    EXPECT_EQ(window->HeaderText(), u"\r\nАВТОРИЗАЦИЯ В ЛИЧНОМ КАБИНЕТЕ"_qs);
    EXPECT_EQ(Auth().LoginLabel()->text(), u"Введите логин: "_qs);
    EXPECT_FALSE(Auth().RepeatedPasswordField()->isVisible());
    // Typed in the new-account cases and still cleared on returning.
    EXPECT_TRUE(Auth().PasswordField()->text().isEmpty()) << "cleared on every visit";
    dialogs.messages.clear();
    // A login that is not an e-mail address passes, since only a new account checks the address.
    Auth().LoginField()->setText(u"login-not-an-email"_qs);
    Auth().PasswordField()->setText(u"secret"_qs);
    // The service's ErrorMessage is appended to the fixed text in the box.
    cloud.answers = {u"{\"IsSucess\":false,\"ErrorMessage\":\"Неверный пароль\"}"_qs};
    Forward();
    EXPECT_EQ(Page(), kAuthAccountPage);
    EXPECT_EQ(cloud.methods, QStringList{u"AuthorizeUser"_qs});
    EXPECT_EQ(Boxes(), QStringList{Shown(u"Не удалось выполнить авторизацию.\r\rНеверный пароль"_qs)});
    // A refusal still stops the progress display and gives Forward back.
    EXPECT_FALSE(window->Gauge()->isVisible());
    EXPECT_FALSE(window->ProgressTimerActive());
    EXPECT_TRUE(window->ForwardButton()->isEnabled());
}

TEST_F(WizardAccountPages, ANewAccountSkipsTheMerchantListAndProposesThePointName)
{
    Open();
    ToTokenPage();
    ToAuthPage(TAccountChoice::NewProfile);
    TypeCredentials(u" new@example.ru "_qs, u"secret"_qs);
    // The first answer serves RegisterNewProfile, which yields the user token; the second answers
    // the later registration of the point.
    cloud.answers = {kAuthorized, kRegistered};
    Forward();
    ASSERT_EQ(Page(), kNewMerchantPage);
    EXPECT_EQ(cloud.methods, QStringList{u"RegisterNewProfile"_qs});
    // The spaces typed around the e-mail address are trimmed before sending.
    EXPECT_EQ(cloud.bodies[0], u"{\r\n\t\"Email\":\"new@example.ru\",\r\n\t\"Password\":\"secret\"\r\n}"_qs);
    // The point name is proposed when the page opens.
    EXPECT_EQ(PageAs<TNewMerchantPage>(kNewMerchantPage).NameField()->text(), u"Торговая точка"_qs);
    EXPECT_EQ(window->HeaderText(), u"\r\nВВЕДИТЕ НАЗВАНИЕ ТОРГОВОЙ ТОЧКИ "_qs);

    // Back goes to the login: a new account has no merchant points.
    Back();
    EXPECT_EQ(Page(), kAuthAccountPage);
    TypeCredentials(u"new@example.ru"_qs, u"secret"_qs);
    cloud.answers = {kAuthorized, kRegistered};
    Forward();
    ASSERT_EQ(Page(), kNewMerchantPage);

    dialogs.messages.clear();
    // A name of spaces only is refused before anything is sent.
    PageAs<TNewMerchantPage>(kNewMerchantPage).NameField()->setText(u"  "_qs);
    Forward();
    EXPECT_EQ(Page(), kNewMerchantPage);
    EXPECT_EQ(Boxes(), QStringList{u"Укажите имя торговой точки."_qs});
    PageAs<TNewMerchantPage>(kNewMerchantPage).NameField()->setText(u" Киоск "_qs);
    Forward();
    ASSERT_EQ(Page(), kDonePage);
    EXPECT_EQ(cloud.methods.last(), u"CreateUpdateLogicalKassa"_qs);
    // The merchant name is sent untrimmed, unlike the e-mail address.
    EXPECT_EQ(cloud.bodies.last(), u"{\r\n\t\"AuthToken\":\"USER-TOKEN\",\r\n\t\"KKMNativeNumber\":\"0012345678\",\r\n\t"
                                   "\"KKMToken\":\"TOKEN-1\",\r\n\t\"MerchantName\":\" Киоск \"\r\n}"_qs)
        << "the name as typed";
    // A new account's login goes under its own registry value, and the existing-account value
    // stays empty.
    EXPECT_EQ(ReadRegistryValue(kNewAccountLoginValue), u"new@example.ru"_qs);
    EXPECT_EQ(ReadRegistryValue(kAccountLoginValue), QString());

    // The last page: the serial number, and a close that asks nothing.
    EXPECT_EQ(window->HeaderText(), u"\r\nВАША КАССА ПОДКЛЮЧЕНА К СЕРВИСУ"_qs);
    EXPECT_EQ(PageAs<TDonePage>(kDonePage).SerialNumberField()->text(), u"0012345678"_qs);
    EXPECT_EQ(window->CancelButton()->text(), u"Закрыть"_qs);
    EXPECT_FALSE(window->ForwardButton()->isVisible());
    EXPECT_FALSE(window->BackButton()->isVisible());
    dialogs.messages.clear();
    // On the last page, Close ends the wizard without a confirmation question.
    window->CancelButton()->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(WizardAccountPages, AnExistingAccountChoosesAPointAndItsLoginIsProposedNextRun)
{
    Open();
    ToTokenPage();
    ToAuthPage(TAccountChoice::UseProfile);
    EXPECT_TRUE(Auth().LoginField()->text().isEmpty());
    TypeCredentials(u"shop-owner"_qs, u"s3cret!"_qs);
    // Login, point list, and registration of the point chosen below.
    cloud.answers = {kAuthorized, kTwoPoints, kRegistered};
    Forward();
    ASSERT_EQ(Page(), kMerchantPointsPage);
    EXPECT_EQ(cloud.methods, (QStringList{u"AuthorizeUser"_qs, u"GetMerchantList"_qs}));
    ASSERT_EQ(Points().PointList().count(), 2);
    EXPECT_FALSE(Points().HasCheckedPoint()) << "two points: the user chooses";
    EXPECT_FALSE(window->ForwardButton()->isEnabled());
    // Row 1 is "Магазин у дома", which the registration body must then carry.
    Points().PointList().CheckRow(1);
    EXPECT_TRUE(window->ForwardButton()->isEnabled());
    Forward();
    ASSERT_EQ(Page(), kDonePage);
    EXPECT_TRUE(cloud.bodies.last().contains(u"\"MerchantName\":\"Магазин у дома\""_qs));
    EXPECT_EQ(ReadRegistryValue(kAccountLoginValue), u"shop-owner"_qs);
    // The password went to the service only.
    QFile registry(common::RegistryKey::fileName());
    ASSERT_TRUE(registry.open(QIODevice::ReadOnly));
    EXPECT_FALSE(registry.readAll().contains("s3cret"));

    // The next run proposes the login and puts the focus on the password.
    window.reset();
    reg->Reset();
    ScriptDevice();
    ScriptToken();
    Open();
    ToTokenPage();
    ToAuthPage(TAccountChoice::UseProfile);
    EXPECT_EQ(Auth().LoginField()->text(), u"shop-owner"_qs);
    EXPECT_TRUE(Auth().PasswordField()->hasFocus());

    // The add button leads to a new point; registering there fails and keeps the page.
    Auth().PasswordField()->setText(u"s3cret!"_qs);
    // No registration answer is queued, since this visit only opens the new-point page.
    cloud.answers = {kAuthorized, kTwoPoints};
    Forward();
    ASSERT_EQ(Page(), kMerchantPointsPage);
    Points().AddButton()->click();
    ASSERT_EQ(Page(), kNewMerchantPage);
    Back();
    // Back from a new point added on purpose returns to the list, unlike a new account's Back to
    // the login.
    EXPECT_EQ(Page(), kMerchantPointsPage) << "the account has merchant points";
    Points().AddButton()->click();
    dialogs.messages.clear();
    // A refused registration keeps the page and shows the service's reason after the fixed text.
    cloud.answers = {u"{\"IsSucess\":false,\"ErrorMessage\":\"Точка уже есть\"}"_qs};
    Forward();
    EXPECT_EQ(Page(), kNewMerchantPage);
    EXPECT_EQ(Boxes(), QStringList{Shown(u"ККТ не зарегистрирована!\r\nТочка уже есть"_qs)});
}

TEST_F(WizardAccountPages, TheUnattendedRunStopsOnPageOneWhenSeveralDevicesAnswer)
{
    WriteSettingsFile("1\r\n0\r\n60\r\n1\r\n1\r\n180\r\nuser@example.ru\r\nsecret\r\nМагазин\r\n1\r\n");
    Open(u"COM1\r\nCOM2\r\n"_qs);
    // The automatic start is queued, so one round of events runs it.
    QCoreApplication::processEvents(); // the automatic start
    EXPECT_EQ(Page(), kFindDevicesPage);
    EXPECT_EQ(PageAs<TFindDevicesPage>(kFindDevicesPage).DeviceList().count(), 2);
    EXPECT_EQ(PageAs<TFindDevicesPage>(kFindDevicesPage).CheckedDevice(), -1);
    EXPECT_FALSE(window->ForwardButton()->isEnabled());
    // No device was read, so nothing was written either.
    EXPECT_TRUE(reg->CallsOf("ReadTable").empty()) << "no device was read";
}

TEST_F(WizardAccountPages, TheUnattendedRunTakesTheFileValuesAndStopsWhereTheMerchantPointIsMissing)
{
    // A byte-order mark and bare line feeds are accepted as well as CRLF lines.
    WriteSettingsFile("\xEF\xBB\xBF"
                      "1\n1\n60\n1\n0\n180\nshop-owner\nsecret\nНет такой\n1\n");
    ScriptReads(0, DeviceOwnSettings());
    cloud.answers = {kAuthorized, kTwoPoints};
    Open();
    QCoreApplication::processEvents();
    ASSERT_EQ(Page(), kMerchantPointsPage);
    // The unattended run stops at the missing point's name with nothing checked, leaving the
    // choice to the user.
    EXPECT_EQ(Boxes(), QStringList{u"Торговая точка \"Нет такой\" не найдена"_qs});
    EXPECT_FALSE(Points().HasCheckedPoint());
    EXPECT_FALSE(window->ForwardButton()->isEnabled());
    EXPECT_EQ(cloud.methods, (QStringList{u"AuthorizeUser"_qs, u"GetMerchantList"_qs})) << "nothing registered";
    EXPECT_EQ(cloud.bodies[0], u"{\r\n\t\"Email\":\"shop-owner\",\r\n\t\"Password\":\"secret\"\r\n}"_qs);
    // The file's point name is already proposed, should the user add it as a new point.
    EXPECT_EQ(PageAs<TNewMerchantPage>(kNewMerchantPage).NameField()->text(), u"Нет такой"_qs);
    // Pages 5 and 6 took the file's values.
    std::vector<std::string> writes = Table23Writes();
    ASSERT_GE(writes.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(writes.end() - 6, writes.end()),
              (std::vector<std::string>{"2=1", "4=60", "1=1", "3=180", "5=0", "12=1"}));
}

TEST_F(WizardAccountPages, AFaultySettingsFileEndsTheProgramAfterItsMessage)
{
    WriteSettingsFile("1\n0\n60\n1\nyes\n180\n\n\n\n1\n");
    Open();
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(Boxes()[0].startsWith(u"Файл "_qs + QDir::toNativeSeparators(programDir + u"/auto.zvk"_qs) +
                                      u" поврежден, проверьте содержимое файла:\nСтрока 5: «yes» вместо 0 или 1.\n"_qs))
        << Boxes()[0].toStdString();
    EXPECT_FALSE(window->isVisible());
    // A nonzero code, so a caller can tell the faulty file from a normal end.
    EXPECT_EQ(window->ExitCode(), kExitFaultySettingsFile) << "the program does not end as if all went well";
    EXPECT_NE(kExitFaultySettingsFile, 0);
    // The file is checked before any driver call is made.
    EXPECT_TRUE(reg->Calls().empty());
}

TEST_F(WizardAccountPages, ErrorsThatReachTheWindowGoToTheLogOnly)
{
    // A service setting of the wrong type: logged, and the defaults serve.
    common::RegistryKey(kNimbarKeyPath).writeString(u"ServicePort"_qs, u"444"_qs);
    // The port is stored as a string where another type is read, so the load is logged and the
    // defaults are used; the driver load is also made to fail.
    failDriver = true;
    Open();
    EXPECT_TRUE(window->Log().ReadText().contains(u"APP EXCEPT "_qs));
    // Only the driver-load failure is shown at opening; the port error appears in the log alone.
    ASSERT_EQ(Boxes(), QStringList{u"Ошибка загрузки драйвера кассы"_qs});
    dialogs.messages.clear();
    // The later failure reaches the window's handler, which logs it without a box and hides the
    // gauge.
    Forward();
    EXPECT_EQ(Page(), kFindDevicesPage);
    EXPECT_TRUE(dialogs.messages.empty()) << "not shown to the user";
    const QString log = window->Log().ReadText();
    EXPECT_TRUE(log.contains(u"APP EXCEPT Драйвер кассы не загружен\r\n"_qs)) << log.toStdString();
    EXPECT_FALSE(window->Gauge()->isVisible());
}

// A service that redirects the login within its own address: one click, one login, one token.
TEST_F(WizardAccountPages, ALoginRedirectedWithinTheServiceAuthorisesOnce)
{
    const test::TestCertificates& certs = test::TestCertificates::Get();
    test::TlsTestServer server(certs.trusted(), certs.trusted());
    UseService(server);
    // The first answer redirects to another path on the same service; the login then succeeds
    // there, and the point list follows.
    server.Script({test::Answer::Redirect(307, "/api/v2/AuthorizeUser"), test::Answer::Json(kAuthorized.toUtf8()),
                   test::Answer::Json(kTwoPoints.toUtf8())});
    ToLogin();
    Forward();
    EXPECT_EQ(Page(), kMerchantPointsPage);
    EXPECT_TRUE(dialogs.messages.empty()) << Boxes().join(u'\n').toStdString();
    std::vector<QByteArray> paths;
    for (const test::RecordedRequest& r : server.Requests())
        paths.push_back(r.path);
    // The redirect was followed once, and the point list went to the original base path.
    EXPECT_EQ(paths, (std::vector<QByteArray>{"/api/AuthorizeUser", "/api/v2/AuthorizeUser", "/api/GetMerchantList"}));
    // The third request sends the token taken from the redirected login's answer.
    EXPECT_EQ(server.Requests()[2].body, "{\r\n\t\"AuthToken\":\"USER-TOKEN\"\r\n}");
}

// What the service or the network did wrong is in the box the user reads, in the user's language.
TEST_F(WizardAccountPages, TheBoxOfAFailedLoginSaysWhy)
{
    // The reasons come from Qt's own texts, which the program shows in Russian.
    QtRussian qtRussian;
    const test::TestCertificates& certs = test::TestCertificates::Get();
    struct Case {
        const char* name;
        const test::CertificateSet* serverSet;
        test::Answer answer;
        int requests;
        QString reason;
    };
    // Request counts as the test server recorded them. A server certificate from another CA fails
    // the handshake before any request. A self-redirect and a dropped connection each reach the
    // server three times before failing.
    const Case cases[] = {
        {"a server certificate of another CA", &certs.other(), test::Answer::Json(kAuthorized.toUtf8()), 0,
         u"Не удалось установить защищенное соединение с сервером: не удалось найти сертификат издателя"_qs},
        {"a redirect to itself", &certs.trusted(), test::Answer::Redirect(307, "/api/AuthorizeUser"), 3,
         u"Сервер переадресует запрос по кругу: https://127.0.0.1:"_qs},
        {"a dropped connection", &certs.trusted(), test::Answer::Drop(), 3,
         u"Сервер закрыл соединение, не ответив."_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        // A fresh register per case, since the window and its engine are rebuilt each time.
        reg = std::make_shared<vontel::ScriptedRegister>();
        dialogs.messages.clear();
        // Removed so UseService can copy the certificates again; the copy would fail onto existing
        // files.
        QFile::remove(programDir + u"/Client.crt"_qs);
        QFile::remove(programDir + u"/Client.key"_qs);
        test::TlsTestServer server(*c.serverSet, certs.trusted());
        UseService(server);
        server.Script({c.answer});
        ToLogin();
        Forward();
        EXPECT_EQ(Page(), kAuthAccountPage);
        EXPECT_EQ(int(server.Requests().size()), c.requests);
        // Two boxes: first the connection failure with its reason, then the login failure that
        // follows it.
        ASSERT_EQ(dialogs.messages.size(), 2u) << Boxes().join(u'\n').toStdString();
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(u"Не удалось подключиться к серверу!\n"_qs + c.reason))
            << dialogs.messages[0].text.toStdString();
        EXPECT_EQ(dialogs.messages[1].text, Shown(u"Не удалось выполнить авторизацию.\r\rОшибка при обращении на сервер."_qs));
    }
}

// A refusal of the service that quotes what the wizard holds but did not send in that call (the
// device's token) and what it sent (login, password): the log keeps the refusal, and none of them.
TEST_F(WizardAccountPages, TheLogOfARefusalKeepsNoneOfTheWizardsSecrets)
{
    const test::TestCertificates& certs = test::TestCertificates::Get();
    test::TlsTestServer server(certs.trusted(), certs.trusted());
    UseService(server);
    const QString quilToken = u"QUIL-7f3a9c2e51"_qs;
    const QString login = u"owner@shop.example"_qs;
    const QString password = u"Пароль-42"_qs;
    // The refusal quotes the device's token, the login and the password, to check that the log
    // drops all three.
    server.Script({test::Answer::Json((u"{\"IsSucess\":false,\"ErrorMessage\":\"Касса "_qs + quilToken +
                                       u" уже привязана к "_qs + login + u" ("_qs + password + u")\"}"_qs)
                                          .toUtf8())});
    // The device's token is this one: none scripted before it.
    reg = std::make_shared<vontel::ScriptedRegister>();
    // The register is replaced first, so the token scripted by SetUp is discarded and this token
    // is the only one the device gives.
    ScriptDevice();
    ScriptReads(0, DeviceOwnSettings());
    ScriptToken(u"QUIL-7f3a9c2e51");
    Open();
    ToTokenPage();
    ToAuthPage(TAccountChoice::UseProfile);
    TypeCredentials(login, password);
    Forward();
    EXPECT_EQ(Page(), kAuthAccountPage);
    ASSERT_EQ(server.Requests().size(), 1u);
    const QString log = window->Log().ReadText();
    // The refusal itself is logged, so its absence cannot explain the missing secrets.
    EXPECT_TRUE(log.contains(u"POST ANSWER\r\n"_qs)) << log.toStdString();
    for (const QString& secret : {quilToken, login, password})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString() << "\n" << log.toStdString();
}

} // namespace
