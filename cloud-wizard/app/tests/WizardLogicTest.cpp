// The wizard's rules without a window: where the buttons lead, the e-mail check, the settings file.
#include "Navigation.h"
#include "SettingsFile.h"

#include "NimbarTypes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nimbar {
namespace {

// Checks both buttons' targets page by page. ForwardStep and BackStep return a distance, not a
// page, so each expected page is the current one plus the forward step or minus the back step.
TEST(WizardNavigation, ForwardAndBackTargets)
{
    struct Case {
        int page;
        bool sdCard;
        bool emptyMerchants;
        int forwardTo; // on the forward button, the leave step having succeeded
        int backTo;
    };
    // Without an SD card the compliment page leads to kNoSdPage, and the tech-server page goes
    // back to it instead of to the finance page. An empty merchant list makes the new-merchant
    // page go back past the merchant points to the login page. On kDonePage the forward step is
    // zero.
    const Case cases[] = {
        {kWelcomePage, true, false, kFindDevicesPage, -1},
        {kFindDevicesPage, true, false, kCurrentDevicePage, kWelcomePage},
        {kCurrentDevicePage, true, false, kComplimentPage, kFindDevicesPage},
        {kComplimentPage, true, false, kFinanceServerPage, kFindDevicesPage},
        {kComplimentPage, false, false, kNoSdPage, kFindDevicesPage},
        {kNoSdPage, false, false, kTechServerPage, kComplimentPage},
        {kFinanceServerPage, true, false, kTechServerPage, kComplimentPage},
        {kTechServerPage, true, false, kAccountChoicePage, kFinanceServerPage},
        {kTechServerPage, false, false, kAccountChoicePage, kNoSdPage},
        {kAccountChoicePage, true, false, kAuthAccountPage, kTechServerPage},
        {kAuthAccountPage, true, false, kMerchantPointsPage, kAccountChoicePage},
        {kMerchantPointsPage, true, false, kDonePage, kAuthAccountPage},
        {kNewMerchantPage, true, false, kDonePage, kMerchantPointsPage},
        {kNewMerchantPage, true, true, kDonePage, kAuthAccountPage},
        {kNewMerchantPage, false, true, kDonePage, kAuthAccountPage},
        {kDonePage, true, false, kDonePage, kNewMerchantPage},
    };
    for (const Case& c : cases) {
        // The trace names the case in each failure, since several rows share a page.
        SCOPED_TRACE(testing::Message() << "page " << c.page << " sd " << c.sdCard << " empty " << c.emptyMerchants);
        TStepFacts facts;
        facts.hasSdCard = c.sdCard;
        facts.merchantListEmpty = c.emptyMerchants;
        EXPECT_EQ(c.page + ForwardStep(c.page, facts), c.forwardTo);
        EXPECT_EQ(c.page - BackStep(c.page, facts), c.backTo);
    }
    // The new-account and add-button facts are tested apart from the table. Each is set alone on
    // otherwise default facts, and each reroutes a single page to kNewMerchantPage.
    TStepFacts newAccount;
    newAccount.newAccount = true;
    EXPECT_EQ(kAuthAccountPage + ForwardStep(kAuthAccountPage, newAccount), kNewMerchantPage)
        << "a new account has no merchant points to choose";
    TStepFacts addButton;
    addButton.addMerchantButton = true;
    EXPECT_EQ(kMerchantPointsPage + ForwardStep(kMerchantPointsPage, addButton), kNewMerchantPage);
}

TEST(WizardEmailCheck, Addresses)
{
    struct Case {
        const char* address;
        bool valid;
    };
    const Case cases[] = {
        {"user@ab.ru", true},          // a 5-character domain, two letters after its dot
        {"user@a.ru", false},          // a 4-character domain
        {"user@abcd.", false},         // the first dot is the last character
        {"user@abc.r", false},         // ... or the next-to-last
        {"user@a.b.c", true},          // the first dot counts, not the last
        {"us er@abc.ru", false},       // a blank
        {"@abc.ru", false},            // no local part
        {"user.abc.ru", false},        // no "@"
        {"user@abcdru", false},        // no dot in the domain
        {"first.last-1_x@mail.example.com", true},
        {"user@ab@c.ru", false},       // a second "@" belongs to the domain part
        {"юзер@abc.ru", false},        // letters other than A-Z
        {"user@почта.рф", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsEmailValid(QString::fromUtf8(c.address)), c.valid) << c.address;
    EXPECT_TRUE(IsEmailPartValid(QString()));
}

// Puts the break after every line, the last one included: Lines({"a", "b"}) gives "a\r\nb\r\n". A
// case that wants no final break therefore chops the last character, as the LF case does with its
// one-byte break.
QByteArray Lines(std::initializer_list<const char*> lines, const char* breakText = "\r\n")
{
    QByteArray text;
    for (const char* line : lines)
        text += QByteArray(line) + breakText;
    return text;
}

TEST(WizardSettingsFile, TheRulesOfItsLines)
{
    struct Case {
        const char* name;
        QByteArray text;
        int faultyLine; // 0: sound
        const char* fault;
    };
    const QByteArray good = Lines({"1", "0", "60", "1", "1", "180", "user@example.ru", " secret ", "Магазин", "1"});
    const Case cases[] = {
        {"ten lines", good, 0, ""},
        {"eleven lines: the last ignored", good + "anything\r\n", 0, ""},
        {"a byte-order mark", "\xEF\xBB\xBF" + good, 0, ""},
        {"LF line breaks, no final break", Lines({"1", "0", "60", "1", "1", "180", "a@b.ru", "p", "M", "0"}, "\n").chopped(1),
         0, ""},
        {"blanks around the numbers", Lines({" 1", "0 ", " 30 ", "1", "0", "3600", "", "", "", "0"}), 0, ""},
        {"nine lines", Lines({"1", "0", "60", "1", "1", "180", "a", "b", "c"}), 10, "Строка 10 отсутствует."},
        {"yes in line 1", Lines({"yes", "0", "60", "1", "1", "180", "", "", "", "0"}), 1,
         "Строка 1: «yes» вместо 0 или 1."},
        {"2 in line 10", Lines({"1", "0", "60", "1", "1", "180", "", "", "", "2"}), 10, "Строка 10: «2» вместо 0 или 1."},
        {"29 in line 3", Lines({"1", "0", "29", "1", "1", "180", "", "", "", "0"}), 3,
         "Строка 3: «29» вместо целого числа от 30 до 3600."},
        {"3601 in line 3", Lines({"1", "0", "3601", "1", "1", "180", "", "", "", "0"}), 3,
         "Строка 3: «3601» вместо целого числа от 30 до 3600."},
        {"119 in line 6", Lines({"1", "0", "60", "1", "1", "119", "", "", "", "0"}), 6,
         "Строка 6: «119» вместо целого числа от 120 до 3600."},
        {"not a number in line 6, line 10 wrong too", Lines({"1", "0", "60", "1", "1", "12O", "", "", "", "x"}), 6,
         "Строка 6: «12O» вместо целого числа от 120 до 3600."},
        {"not UTF-8 in line 8", Lines({"1", "0", "60", "1", "1", "180", "user", "\xCF\xE0\xF0\xEE\xEB\xFC", "", "0"}),
         8, "Строка 8: текст не в кодировке UTF-8."},
        {"a long value quoted in part", Lines({"1", "0", "60", "1", QByteArray(60, '7').constData(), "180", "", "", "", "0"}),
         5, "Строка 5: «7777777777777777777777777777777777777777…» вместо 0 или 1."},
        {"empty", QByteArray(), 1, "Строка 1 отсутствует."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSettingsFileFault fault;
        EXPECT_EQ(ParseSettingsFile(c.text, &fault).has_value(), c.faultyLine == 0);
        EXPECT_EQ(fault.line, c.faultyLine);
        EXPECT_EQ(fault.text, QString::fromUtf8(c.fault));
    }

    const std::optional<TSettingRecord> r = ParseSettingsFile("\xEF\xBB\xBF" + good);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->Enabled);
    EXPECT_TRUE(r->UseQuil);
    EXPECT_FALSE(r->HideGoods);
    EXPECT_EQ(r->QuilTimeout, 60);
    EXPECT_TRUE(r->UseZarn);
    EXPECT_TRUE(r->ManageApp);
    EXPECT_EQ(r->ZarnTimeout, 180);
    EXPECT_EQ(r->Account, u"user@example.ru");
    EXPECT_EQ(r->Password, u"secret") << "lines are trimmed";
    EXPECT_EQ(r->MerchantPoint, u"Магазин");
    EXPECT_TRUE(r->AutoContinue);
}

// With no file the search returns a null string. Among the files made here, a.zvk comes before
// b.zvk by name, and neither a.txt nor .hidden.zvk.bak matches the mask.
TEST(WizardSettingsFile, TheFirstFileByNameAndTheFaultyFileMessage)
{
    QTemporaryDir dir;
    EXPECT_EQ(FindFileByMask(dir.path(), kSettingsFileMask), QString());
    for (const char* name : {"b.zvk", "a.zvk", "a.txt", ".hidden.zvk.bak"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(FindFileByMask(dir.path(), kSettingsFileMask), dir.filePath(QStringLiteral("a.zvk")));

    const QString message =
        FaultySettingsFileMessage(QStringLiteral("/opt/nimbar/a.zvk"), {3, u"Строка 3: «29» вместо целого числа от 30 до 3600."_qs});
    EXPECT_TRUE(message.startsWith(u"Файл /opt/nimbar/a.zvk поврежден, проверьте содержимое файла:\r\n"
                                   u"Строка 3: «29» вместо целого числа от 30 до 3600.\r\n"_qs +
                                   QString(70, u'-') + u"\r\n\r\nСтрока 1, использование финансового сервера:"_qs))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QString(70, u'-') +
                                 u"\r\nВ файле должно быть ровно 10 строк, формат UTF8. Скорректируйте файл, или удалите "
                                 u"его (для ручного выбора значений в Мастере)."_qs));
}

} // namespace
} // namespace nimbar
