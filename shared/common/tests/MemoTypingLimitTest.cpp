// A memo's typing limit, offscreen: what the program puts in stays whole however long; what the user
// types, pastes or drops stops at the limit.
#include "EditTypingLimit.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace common;

namespace {

class MemoLimit : public ::testing::Test {
protected:
    void SetUp() override
    {
        memo = new QPlainTextEdit(&form);
        SetTypingLimit(memo, 10);
        form.show();
        memo->setFocus();
    }
    void Put(const QString& text)
    {
        memo->setPlainText(text);
        memo->moveCursor(QTextCursor::End);
    }
    void Drop(const QString& text)
    {
        QMimeData data;
        data.setText(text);
        const QPoint end = memo->cursorRect(memo->textCursor()).center();
        QDragEnterEvent enter(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &enter);
        QDragMoveEvent move(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &move);
        QDropEvent drop(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &drop);
    }

    QWidget form;
    QPlainTextEdit* memo = nullptr;
};

TEST_F(MemoLimit, TextTheProgramPutsInStaysWholeTypingAddsNothingOverTheLimit)
{
    EXPECT_EQ(TypingLimit(memo), 10);
    const QString file = QString(6000, u'ж');
    Put(file);
    EXPECT_EQ(memo->toPlainText(), file) << "a file opened: whole";
    QTest::keyClicks(memo, "xyz");
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->toPlainText(), file) << "over the limit already: typing adds nothing";
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClicks(memo, "a");
    EXPECT_EQ(memo->toPlainText(), file.left(5999)) << "deleting is free; typing waits until the text is under the limit";
}

TEST_F(MemoLimit, TypingPastingAndDroppingStopAtTheLimit)
{
    QTest::keyClicks(memo, "12345");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "6789xyz");
    EXPECT_EQ(memo->toPlainText(), "12345\n6789") << "a line break counts as one character";

    Put("1234567");
    QApplication::clipboard()->setText("abcdef");
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), "1234567abc") << "a paste is cut to the room left";
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), "1234567") << "one undo takes the cut paste back";

    Put("12345678");
    Drop("abcdef");
    EXPECT_EQ(memo->toPlainText(), "12345678ab") << "a drop is cut too";

    Put("1234567890");
    memo->selectAll();
    QApplication::clipboard()->setText(QString(20, u'x'));
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), QString(10, u'x')) << "a paste over a selection has the selection's room";
}

} // namespace
