// A memo's typing limit, offscreen: what the program puts in stays whole however long; what the user
// types, pastes (keys or the context menu) or drops stops at the limit.
#include "MemoTypingLimit.h"

#include <QApplication>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace common;

namespace {

class MemoLimit : public ::testing::Test {
protected:
    // The limit is 10 characters; the memo is shown and focused so QTest's key clicks reach it.
    void SetUp() override
    {
        memo = new QPlainTextEdit(&form);
        SetTypingLimit(memo, 10);
        form.show();
        memo->setFocus();
    }
    void Put(const QString& text)
    {
        // setPlainText is program input and bypasses the limit; the cursor moves to the end so
        // later typing appends.
        memo->setPlainText(text);
        memo->moveCursor(QTextCursor::End);
    }
    void Drop(const QString& text)
    {
        // The drag events go to the viewport, in the order enter, move, drop, all at the cursor's
        // position, so the text lands at the end.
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
    // 6000 characters, far over the limit of 10.
    const QString file = QString(6000, u'ж');
    Put(file);
    EXPECT_EQ(memo->toPlainText(), file) << "a file opened: whole";
    QTest::keyClicks(memo, "xyz");
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->toPlainText(), file) << "over the limit already: typing adds nothing";
    // Backspace leaves 5999 characters, still over 10, so the a typed next is refused.
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClicks(memo, "a");
    EXPECT_EQ(memo->toPlainText(), file.left(5999)) << "deleting is free; typing waits until the text is under the limit";
}

TEST_F(MemoLimit, TypingPastingAndDroppingStopAtTheLimit)
{
    // Five digits, a line break and four more make exactly 10, so xyz is refused.
    QTest::keyClicks(memo, "12345");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "6789xyz");
    EXPECT_EQ(memo->toPlainText(), "12345\n6789") << "a line break counts as one character";

    Put("1234567");
    QApplication::clipboard()->setText("abcdef");
    // Seven characters leave room for three, so abcdef pastes as abc.
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), "1234567abc") << "a paste is cut to the room left";
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), "1234567") << "one undo takes the cut paste back";

    Put("12345678");
    // Eight characters leave room for two.
    Drop("abcdef");
    EXPECT_EQ(memo->toPlainText(), "12345678ab") << "a drop is cut too";

    // The context menu is a popup: its paste comes after the event that opened it.
    Put("123456789");
    QApplication::clipboard()->setText("abcdef");
    const QPoint end = memo->cursorRect(memo->textCursor()).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, end, memo->viewport()->mapToGlobal(end));
    QApplication::sendEvent(memo->viewport(), &menuEvent);
    // The memo's standard menu is looked up under the viewport; its paste action is found by the
    // object name edit-paste.
    QMenu* menu = memo->viewport()->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("edit-paste")) paste = action;
    ASSERT_NE(paste, nullptr);
    // The menu is hidden before the paste and closed after; deferred deletions are then delivered
    // so the menu is gone before the text is checked.
    menu->hide();
    paste->trigger();
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(memo->toPlainText(), "123456789a") << "a paste from the context menu is cut too";

    Put("1234567890");
    // Selecting all ten characters frees all ten places, so twenty x's paste as ten.
    memo->selectAll();
    QApplication::clipboard()->setText(QString(20, u'x'));
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), QString(10, u'x')) << "a paste over a selection has the selection's room";
}

} // namespace
