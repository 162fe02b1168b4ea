// The password box of the result panel.
#include "PasswordEdit.h"
#include "ShellFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

using namespace quorbin;
using quorbin::testing::ShellTest;

TEST(PasswordText, EmptyIsZeroAndOnlyIntegersCount)
{
    // The empty text maps to 0, and leading zeros are accepted. Anything that is not a whole int
    // in range maps to nullopt, including 2147483648, one past the int maximum, and a leading
    // space. The minimum is spelled -2147483647 - 1 because 2147483648 alone does not fit in int.
    const struct {
        const char* text;
        std::optional<int> password;
    } cases[] = {
        {"", 0},
        {"30", 30},
        {"007", 7},
        {"-5", -5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"1.5", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"12a", std::nullopt},
        {" 1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PasswordFromText(QString::fromUtf8(c.text)), c.password);
    }
}

class PasswordBox : public ShellTest {
protected:
    TPasswordEdit* Box()
    {
        // Focus is set so that the simulated key and paste events reach the box.
        auto* box = Find<TPasswordEdit>("edtPassword");
        box->setFocus();
        return box;
    }
};

TEST_F(PasswordBox, TypingDigitsSetsThePasswordLettersAreDropped)
{
    Open();
    TPasswordEdit* box = Box();
    box->selectAll();
    // Typing "1a2b" leaves "12": the letters never reach the box, and the driver's password
    // follows each change.
    QTest::keyClicks(box, "1a2b");
    EXPECT_EQ(box->text(), "12");
    EXPECT_EQ(Driver().Password(), 12);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(Driver().Password(), 0) << "an empty box means 0";
    // "3." is accepted as text but is not an integer, so the password stays 3. After "5" the text
    // reads "3.5" and the password is still 3. Moving focus away puts "3" back in the box.
    QTest::keyClicks(box, "3.");
    EXPECT_EQ(box->text(), "3.") << "the point reaches the box";
    EXPECT_EQ(Driver().Password(), 3) << "but a text that is no integer is refused";
    EXPECT_TRUE(dialogs.messages.empty()) << "without a box on each key";
    QTest::keyClicks(box, "5");
    EXPECT_EQ(Driver().Password(), 3);
    // Leaving the box shows the driver's password again.
    Find<QWidget>("btnClose")->setFocus();
    EXPECT_EQ(box->text(), "3");
}

TEST_F(PasswordBox, PasteOfTooLongOrNonIntegerTextIsRefusedWithTheMessage)
{
    Open();
    TPasswordEdit* box = Box();
    const struct {
        const char* name;
        QString clipboard;
        QString message; // empty: pasted
    } cases[] = {
        {"2000 digits", QString(2000, u'1'), "Некорректное значение в поле \"Password\""},
        {"letters", "abc", "\"abc\" не является целым числом"},
        {"an integer", "45", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        // Each case starts from text "30" and password 30.
        box->setText("30");
        Driver().setPassword(30);
        // end(false) moves the cursor to the end without selecting, so a paste appends. Pasting
        // "45" gives "3045".
        box->end(false);
        QGuiApplication::clipboard()->setText(c.clipboard);
        QTest::keySequence(box, QKeySequence::Paste);
        // An empty expected message marks the case whose paste is accepted. The other cases must
        // show one critical message and leave both the text and the password at 30.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_EQ(box->text(), "3045");
            EXPECT_EQ(Driver().Password(), 3045);
            continue;
        }
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, c.message);
        EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
        EXPECT_EQ(box->text(), "30");
        EXPECT_EQ(Driver().Password(), 30);
    }
}

TEST_F(PasswordBox, TheContextMenuPastesThroughTheCheckToo)
{
    Open();
    TPasswordEdit* box = Box();
    QGuiApplication::clipboard()->setText(QString(2000, u'7'));
    // PasteChecked is the context menu's paste path, and 2000 characters are refused there too.
    // The box's maximum length is 100.
    box->PasteChecked();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(box->text(), "30");
    EXPECT_EQ(box->maxLength(), 100);
}
