// "Модем" offscreen against a scripted register: the parameter list and the number kept in step,
// read-all over the readable parameters, the typing limit that leaves device values whole, and
// settings that never keep a value read.
#include "ControlParams.h"
#include "ModemParams.h"
#include "PageFixture.h"
#include "RegistryKey.h"
#include "fmuModemParam.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace quorbin::testing {
namespace {

class ModemPageTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Open<TfmModemParam>();
    }
    QPlainTextEdit* Value() { return Find<QPlainTextEdit>("memParameterValue"); }
    QComboBox* List() { return Find<QComboBox>("cbParameters"); }
    QSpinBox* Number() { return Find<QSpinBox>("seParameterNumber"); }
};

TEST_F(ModemPageTest, ListAndNumberKeptInStep)
{
    ASSERT_EQ(List()->count(), 44);
    EXPECT_EQ(List()->itemText(0).toStdString(), "Выберите параметр");
    EXPECT_EQ(List()->currentIndex(), 1);
    EXPECT_EQ(Number()->value(), 1);
    // Choosing a parameter sets the number and keeps the choice.
    List()->setCurrentIndex(17);
    emit List()->activated(17);
    EXPECT_EQ(Number()->value(), 202);
    EXPECT_EQ(List()->currentIndex(), 17);
    // The user changing the number leaves the list on "Выберите параметр".
    Number()->stepUp();
    EXPECT_EQ(Number()->value(), 203);
    EXPECT_EQ(List()->currentIndex(), 0);
}

// The stored number arrives after the stored list choice: the list still shows the parameter.
TEST_F(ModemPageTest, StoredChoiceShowsAfterTheSettingsLoad)
{
    common::RegistryKey key(QStringLiteral("Software/Lorvik/Test/Modem"));
    const auto storeAndLoad = [&](auto&& change) {
        common::SaveControlParams(QStringLiteral("fmModemParam"), page.get(), key);
        List()->setCurrentIndex(1);
        Number()->setValue(1);
        change();
        common::LoadControlParams(QStringLiteral("fmModemParam"), page.get(), key);
        page->ParamsLoaded();
    };
    List()->setCurrentIndex(17);
    emit List()->activated(17);
    storeAndLoad([] {});
    EXPECT_EQ(Number()->value(), 202);
    EXPECT_EQ(List()->currentIndex(), 17) << List()->currentText().toStdString();
    // A number typed by the user, which no list item names, keeps "Выберите параметр".
    Number()->setValue(100);
    storeAndLoad([] {});
    EXPECT_EQ(Number()->value(), 100);
    EXPECT_EQ(List()->currentIndex(), 0);
}

TEST_F(ModemPageTest, ReadWriteAndTheCharacterCount)
{
    const QString longValue(250, u'я');
    RunTable({
        {"btnRead",
         [&] {
             Number()->setValue(6);
             reg->Answer("ReadModemParameter", 0, {{"ParameterValue", longValue.toStdU16String()}});
         },
         {"set ParameterNumber=6", "call ReadModemParameter=0"},
         [&] {
             EXPECT_EQ(Value()->toPlainText(), longValue) << "a device value is shown whole";
             EXPECT_EQ(Find<QLabel>("lblCharCount")->text().toStdString(), "Количество символов: 250");
         }},
        {"btnWrite", [&] { Value()->setPlainText(QStringLiteral("internet")); },
         {"set ParameterNumber=6", "set ParameterValue=internet", "call WriteModemParameter=0"}, {}},
    });
    // Shown whatever the result.
    reg->Reset();
    reg->Answer("ReadModemParameter", 0x33, {{"ParameterValue", u"old"}});
    Click("btnRead");
    EXPECT_EQ(Value()->toPlainText().toStdString(), "old");
    Click("btnClear");
    EXPECT_EQ(Find<QLabel>("lblCharCount")->text().toStdString(), "Количество символов: 0");
}

TEST_F(ModemPageTest, TypingStopsAt200Characters)
{
    Value()->setFocus();
    QTest::keyClicks(Value(), QString(205, u'a'));
    EXPECT_EQ(Value()->toPlainText().size(), 200);
    // A device value over the limit stays whole; typing adds nothing to it.
    reg->Answer("ReadModemParameter", 0, {{"ParameterValue", std::u16string(220, u'b')}});
    Click("btnRead");
    Value()->moveCursor(QTextCursor::End);
    QTest::keyClicks(Value(), QStringLiteral("cc"));
    EXPECT_EQ(Value()->toPlainText(), QString(220, u'b'));
}

TEST_F(ModemPageTest, ReadAllReadsTheReadableInTableOrderAndStopsAtTheFirstFailure)
{
    std::vector<std::string> expected;
    std::vector<int> readable;
    for (const TModemParam& p : kModemParams) {
        if (!p.R) continue;
        readable.push_back(p.Number);
        expected.push_back("set ParameterNumber=" + std::to_string(p.Number));
        expected.push_back("call ReadModemParameter=0");
    }
    ASSERT_EQ(readable.size(), 41u);
    EXPECT_EQ(std::count(readable.begin(), readable.end(), 214) + std::count(readable.begin(), readable.end(), 221), 0);
    reg->Answer("ReadModemParameter", 0, {{"ParameterValue", std::u16string(150, u'v')}});
    RunTable({{"btnReadAll", {}, expected, [&] {
                   const QStringList lines = Value()->toPlainText().split(u'\n');
                   ASSERT_EQ(lines.size(), 41);
                   EXPECT_EQ(lines[0], QStringLiteral("0 [R] версия ПО: ") + QString(150, u'v'));
               }}});
    // The limit is back afterwards.
    Value()->clear();
    QTest::keyClicks(Value(), QString(201, u'a'));
    EXPECT_EQ(Value()->toPlainText().size(), 200);

    reg->Reset();
    reg->Codes("ReadModemParameter", {0, 0, 0x33, 0});
    Click("btnReadAll");
    EXPECT_EQ(reg->CallsOf("ReadModemParameter").size(), 3u);
    EXPECT_EQ(Value()->toPlainText().split(u'\n').size(), 2);
}

TEST_F(ModemPageTest, SettingsKeepNoParameterValue)
{
    reg->Answer("ReadModemParameter", 0, {{"ParameterValue", u"SIM-PIN-4821"}});
    Click("btnRead");
    ASSERT_EQ(Value()->toPlainText().toStdString(), "SIM-PIN-4821");
    {
        common::RegistryKey key(QStringLiteral("Software/Lorvik/Test/Modem"));
        common::SaveControlParams(QStringLiteral("fmModemParam"), page.get(), key);
    }
    QFile file(common::RegistryKey::fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("SIM-PIN-4821"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("seParameterNumber"))) << text.toStdString();
}

} // namespace
} // namespace quorbin::testing
