// The dialog seam's real side (save dialog suffix and overwrite question, default button and
// icon of a message box), the save helper's bytes and files, and typing limits, offscreen.
#include "BaseForm.h"
#include "Dialogs.h"
#include "EditTypingLimit.h"
#include "FileUtils.h"
#include "SaveFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include <functional>

using namespace common;

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

QByteArray FileBytes(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteBytes(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Runs action once the next modal box is up.
void WhenModal(std::function<void()> action)
{
    QTimer::singleShot(0, qApp, std::move(action));
}

// Qt's save dialog as the program shows it, a name typed into it and accepted. The text of the
// question about replacing a file (empty when none came), answered with answer.
struct TypedSave {
    QString question;
    bool accepted = false;
    QString chosen;
};

TypedSave TypeIntoSaveDialog(const QString& folder, const QString& typed, const QString& suffix,
                             QMessageBox::StandardButton answer)
{
    auto dialog = MakeFileDialog(nullptr, QFileDialog::AcceptSave, U("Сохранить"), folder,
                                 U("Текстовые файлы (*.txt);;Все файлы (*.*)"), suffix);
    TypedSave result;
    QObject::connect(dialog.get(), &QDialog::accepted, [&] { result.accepted = true; });
    dialog->open();
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    EXPECT_NE(edit, nullptr);
    if (!edit) return result;
    edit->setText(typed);
    WhenModal([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        result.question = box->text();
        box->button(answer)->click();
    });
    QMetaObject::invokeMethod(dialog.get(), "accept"); // as "Save" does
    QCoreApplication::processEvents(); // the timer, when no box came
    if (result.accepted) result.chosen = dialog->selectedFiles().value(0);
    return result;
}

TEST(SaveDialog, ANameTypedWithoutItsExtensionIsAskedAboutUnderTheNameWritten)
{
    QTemporaryDir dir;
    WriteBytes(dir.filePath("report.txt"), "old");

    // "report" where "report.txt" exists: asked about "report.txt"; No keeps the dialog open.
    TypedSave no = TypeIntoSaveDialog(dir.path(), "report", "txt", QMessageBox::No);
    EXPECT_TRUE(no.question.contains("report.txt")) << no.question.toStdString();
    EXPECT_FALSE(no.accepted);

    TypedSave yes = TypeIntoSaveDialog(dir.path(), "report", "txt", QMessageBox::Yes);
    EXPECT_TRUE(yes.accepted);
    EXPECT_EQ(yes.chosen, dir.filePath("report.txt"));

    // A new name gets the suffix and no question; a name with an extension keeps it.
    TypedSave fresh = TypeIntoSaveDialog(dir.path(), "fresh", "txt", QMessageBox::No);
    EXPECT_TRUE(fresh.question.isEmpty());
    EXPECT_EQ(fresh.chosen, dir.filePath("fresh.txt"));
    TypedSave csv = TypeIntoSaveDialog(dir.path(), "table.csv", "txt", QMessageBox::No);
    EXPECT_EQ(csv.chosen, dir.filePath("table.csv"));
    EXPECT_EQ(FileBytes(dir.filePath("report.txt")), "old");
}

// Two file types, each with its extension: the name typed ends with the extension of the type
// chosen, a dotted name too, before the question about replacing a file, as the recording double
// returns it. So an existing file of the name written is asked about.
TEST(SaveDialog, TheSuffixOfTheChosenTypeIsAddedBeforeTheQuestion)
{
    QTemporaryDir dir;
    for (const char* existing : {"arc.txt", "arc.v1.crpt", "arc.crpt.txt", "old.CRPT"}) WriteBytes(dir.filePath(existing), "old");
    const QString filter = U("Отчет (*.crpt);;Текст (*.txt);;Все файлы (*.*)");
    struct Case {
        int type;
        const char* typed;
        const char* chosen;
        bool asked;
    } const cases[] = {
        {1, "arc", "arc.txt", true},
        {0, "arc", "arc.crpt", false},
        {2, "arc", "arc.crpt", false}, // "*.*" names no extension: the default one
        {2, "arc.v1", "arc.v1", false}, // and none for a dotted name
        {0, "arc.txt", "arc.txt.crpt", false},
        {0, "arc.v1", "arc.v1.crpt", true},
        {1, "arc.crpt", "arc.crpt.txt", true},
        {0, "old.CRPT", "old.CRPT", true}, // the extension already there, in any case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + std::to_string(c.type));
        auto dialog = MakeFileDialog(nullptr, QFileDialog::AcceptSave, U("Сохранить"), dir.path(), filter, "crpt", true);
        dialog->selectNameFilter(filter.split(";;")[c.type]);
        dialog->open();
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(U(c.typed));
        QString question;
        WhenModal([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            question = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        QMetaObject::invokeMethod(dialog.get(), "accept");
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog->selectedFiles().value(0).toStdString(), dir.filePath(U(c.chosen)).toStdString());
        EXPECT_EQ(!question.isEmpty(), c.asked) << question.toStdString();

        RecordingDialogs recording;
        recording.fileNames = {dir.filePath(U(c.typed))};
        recording.filterIndexes = {c.type};
        int type = 0;
        EXPECT_EQ(recording.saveFileName(nullptr, "t", "p", filter, "crpt", &type), dir.filePath(U(c.chosen)));
    }
    EXPECT_EQ(SuffixOfFileType(U("Отчет о считывании ФД (*.crpt)")), "crpt");
    EXPECT_EQ(SuffixOfFileType(U("Все файлы (*.*)")), "");
    EXPECT_EQ(SuffixOfFileType(U("Картинки (*.bmp *.png)")), "");
}

TEST(SaveDialog, TheRecordingDoubleAddsTheSuffixAsTheDialogDoes)
{
    const struct {
        const char* typed;
        const char* suffix;
        const char* returned;
    } cases[] = {
        {"/tmp/report", "txt", "/tmp/report.txt"},
        {"/tmp/report.TXT", "txt", "/tmp/report.TXT"},
        {"/tmp/a.b/report", "csv", "/tmp/a.b/report.csv"}, // a dot in a folder is no extension
        {"/tmp/report", "", "/tmp/report"},
        {"", "txt", ""}, // cancelled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        RecordingDialogs dialogs;
        dialogs.fileNames = {U(c.typed)};
        EXPECT_EQ(dialogs.saveFileName(nullptr, "t", "p", "f", U(c.suffix)), U(c.returned));
        ASSERT_EQ(dialogs.saves.size(), 1u);
        EXPECT_EQ(dialogs.saves[0].defaultSuffix, U(c.suffix));
    }
}

// Where a file dialog starts, given what the page proposes and the folder it last used.
TEST(FolderMemory, TheLastFolderServesWhereTheProposalNamesNoPlaceOfItsOwn)
{
    QTemporaryDir last;
    QTemporaryDir other;
    WriteBytes(other.filePath("upd_app.bin"), "fw");
    const QString gone = last.filePath("gone");
    const struct {
        const char* name;
        QString proposed;
        QString lastFolder;
        QString start;
    } cases[] = {
        {"no folder used yet", U("report.txt"), QString(), U("report.txt")},
        {"nothing proposed", QString(), last.path(), last.path()},
        {"a bare name goes into the folder", U("Arc_01.crpt"), last.path(), last.filePath("Arc_01.crpt")},
        {"a folder is only a place to start", other.path(), last.path(), last.path()},
        {"a file of the page's own stays", other.filePath("upd_app.bin"), last.path(), other.filePath("upd_app.bin")},
        {"a name in the working folder by intent", U("./report.txt"), last.path(), U("./report.txt")},
        {"the folder used is gone", U("report.txt"), gone, U("report.txt")},
    };
    for (const auto& c : cases) EXPECT_EQ(DialogStartName(c.proposed, c.lastFolder), c.start) << c.name;
}

// Each form's dialogs start where that form's last save or open went; a cancelled dialog and
// another form change nothing.
TEST(FolderMemory, EachFormRemembersTheFolderOfItsLastFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("reports"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("images"));
    QWidget window;
    auto* archive = new TBaseForm(&window);
    auto* button = new QPushButton(archive); // dialogs are opened from a control of the page
    auto* image = new TBaseForm(&window);
    RecordingDialogs dialogs;

    dialogs.fileNames = {dir.filePath("reports/Arc_1")};
    EXPECT_EQ(dialogs.saveFileName(button, "t", "Arc_1", "f", "crpt"), dir.filePath("reports/Arc_1.crpt"));
    EXPECT_EQ(archive->LastFolder(), dir.filePath("reports"));
    EXPECT_EQ(dialogs.saveFileName(archive, "t", "Arc_2", "f", "crpt"), "") << "cancelled";
    EXPECT_EQ(dialogs.saves.back().fileName, dir.filePath("reports/Arc_2"));
    EXPECT_EQ(archive->LastFolder(), dir.filePath("reports")) << "a cancelled dialog keeps it";

    dialogs.fileNames = {dir.filePath("images/logo.bmp")};
    dialogs.openFileName(image, "t", QCoreApplication::applicationDirPath(), "f");
    EXPECT_EQ(dialogs.openStarts.back(), QCoreApplication::applicationDirPath()) << "nothing used from it yet";
    EXPECT_EQ(image->LastFolder(), dir.filePath("images"));
    dialogs.openFileName(image, "t", QCoreApplication::applicationDirPath(), "f");
    EXPECT_EQ(dialogs.openStarts.back(), dir.filePath("images"));
    EXPECT_EQ(archive->LastFolder(), dir.filePath("reports")) << "another form's folder";

    dialogs.saveFileName(nullptr, "t", "x.txt", "f", "txt");
    EXPECT_EQ(dialogs.saves.back().fileName, "x.txt") << "no form, no memory";
}

TEST(SaveFile, TextIsWindows1251WithCrLfAfterEveryLine)
{
    const struct {
        const char* name;
        QStringList lines;
        QByteArray bytes;
    } cases[] = {
        {"none", {}, ""},
        {"one empty line", {QString()}, "\r\n"},
        {"Cyrillic and a last empty line", {U(" Да"), QString()}, "\x20\xC4\xE0\r\n\r\n"},
        {"a character outside the code page", {U("€ ✓")}, "\x88 ?\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnsiTextBytes(c.lines), c.bytes);
    }
}

TEST(SaveFile, WritesWhatTheDialogChoseAndNothingWhenCancelled)
{
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    ScopedDialogs scope(dialogs);
    const SaveDialogSpec spec{U("Сохранить"), U("report.txt"), U("txt (*.txt);;*.* (*.*)"), U("txt")};

    WriteBytes(dir.filePath("report.txt"), "old");
    dialogs.fileNames = {dir.filePath("report")};
    EXPECT_EQ(SaveTextFileAs(nullptr, spec, {U("Смена"), U("1")}), dir.filePath("report.txt"));
    EXPECT_EQ(FileBytes(dir.filePath("report.txt")), "\xD1\xEC\xE5\xED\xE0\r\n1\r\n");
    EXPECT_EQ(dialogs.saves[0].fileName, U("report.txt"));
    EXPECT_EQ(dialogs.saves[0].filter, spec.filter);

    EXPECT_TRUE(SaveFileAs(nullptr, spec, "raw").isEmpty()); // cancelled
    EXPECT_EQ(FileBytes(dir.filePath("report.txt")), "\xD1\xEC\xE5\xED\xE0\r\n1\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"report.txt"}) << "no temporary file left";

    dialogs.fileNames = {dir.filePath("missing/report")};
    EXPECT_THROW(SaveFileAs(nullptr, spec, "raw"), EFOpenError);
}

TEST(MessageBoxes, TheDefaultButtonAndIconReachTheBox)
{
    const struct {
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    } cases[] = {
        {QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel},
        {QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
        {QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes},
    };
    for (const auto& c : cases) {
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        QAbstractButton* shownDefault = nullptr;
        QAbstractButton* expectedDefault = nullptr;
        WhenModal([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shownIcon = box->icon();
            shownDefault = box->defaultButton();
            expectedDefault = box->button(c.defaultButton);
            QTest::keyClick(box, Qt::Key_Return);
        });
        // Enter answers the default.
        EXPECT_EQ(GetDialogs().ask(nullptr, "t", "text", c.buttons, c.icon, c.defaultButton), c.defaultButton);
        EXPECT_EQ(shownIcon, c.icon);
        EXPECT_EQ(shownDefault, expectedDefault);
    }
}

TEST(TypingLimits, ValuesSetByTheProgramStayWholeTypingStopsAtTheLimit)
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    edit->setMaxLength(10); // as a form declares it
    UseTypingLimits(&form);
    EXPECT_EQ(TypingLimit(edit), 10);
    form.show();

    const QString path = QString(125, u'п');
    edit->setText(path);
    EXPECT_EQ(edit->text(), path) << "set by the program: whole";
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, "xyz");
    EXPECT_EQ(edit->text(), path) << "over the limit already: typing adds nothing";
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "a");
    EXPECT_EQ(edit->text(), path.left(123)) << "deleting is free, typing waits until the text is under the limit";

    edit->clear();
    QTest::keyClicks(edit, "123456789012345");
    EXPECT_EQ(edit->text(), "1234567890");
    edit->clear();
    QTest::keyClicks(edit, "1234567");
    QApplication::clipboard()->setText("abcdef");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "1234567abc") << "a paste is cut to the room left";

    // A new limit cuts nothing already there.
    SetTypingLimit(edit, 5);
    EXPECT_EQ(edit->text(), "1234567abc");
    EXPECT_EQ(TypingLimit(edit), 5);
    edit->setText("ab");
    QTest::keyClicks(edit, "cdefg");
    EXPECT_EQ(edit->text(), "abcde");
}

// Editing inside a limited edit works as in any edit: the caret stays where it is, a selection
// made by keys or the mouse survives and is replaced by what is typed, and undo undoes.
TEST(TypingLimits, TheCaretTheSelectionAndUndoAreKept)
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    SetTypingLimit(edit, 5);
    form.show();
    edit->setFocus();

    edit->setText("7778");
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, "1");
    EXPECT_EQ(edit->text(), "17778") << "typed where the caret is";

    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(edit->selectedText(), "17778") << "selected by keys";
    QTest::keyClicks(edit, "88");
    EXPECT_EQ(edit->text(), "88") << "a full edit's selection is replaced";

    edit->setText("255");
    QTest::mouseDClick(edit, Qt::LeftButton, {}, edit->rect().center());
    EXPECT_EQ(edit->selectedText(), "255") << "selected by the mouse";
    QTest::keyClicks(edit, "10");
    EXPECT_EQ(edit->text(), "10");
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "255") << "undo";

    edit->setText("12345");
    edit->setCursorPosition(2);
    QTest::keyClicks(edit, "9");
    EXPECT_EQ(edit->text(), "12345") << "full: nothing typed";
    EXPECT_EQ(edit->cursorPosition(), 2);
    QApplication::clipboard()->setText("ab");
    edit->setSelection(1, 2);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "1ab45") << "a paste replaces the selection";
    EXPECT_EQ(edit->cursorPosition(), 3);
}

// "Вставить" of the edit's context menu. The menu is a popup: its paste comes after the event, and
// the menu goes later still.
void PasteFromMenu(QLineEdit* edit, const QString& text)
{
    QApplication::clipboard()->setText(text);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(edit, &event);
    auto* menu = edit->findChild<QMenu*>(QStringLiteral("qt_edit_menu"));
    ASSERT_NE(menu, nullptr);
    const QString key = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions())
        if (action->text().endsWith(key)) action->trigger();
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(edit->findChild<QMenu*>(QStringLiteral("qt_edit_menu")), nullptr);
}

// Every way of putting text in holds the one limit (the edit's own maxLength, given later, too),
// and an edit that says so names the limit when something did not fit.
TEST(TypingLimits, EveryWayInHoldsTheLimitAndSaysWhenTextIsCut)
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    SetTypingLimit(edit, 5, TypingLimitWord::Say);
    form.show();
    edit->setFocus();

    auto paste = [edit](Qt::Key key, Qt::KeyboardModifier modifier) {
        return [edit, key, modifier](const QString& text) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(edit, key, modifier);
        };
    };
    // A drop goes where the drag entered.
    auto drop = [edit](const QString& text) {
        QMimeData data;
        data.setText(text);
        const QPoint at(edit->width() - 2, 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &event);
    };
    auto inputMethod = [edit](const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(edit, &event);
    };
    auto menuPaste = [edit](const QString& text) { PasteFromMenu(edit, text); };
    struct Way {
        const char* name;
        std::function<void(const QString&)> put;
    };
    const Way ways[] = {
        {"Ctrl+V", paste(Qt::Key_V, Qt::ControlModifier)},
        {"Shift+Insert", paste(Qt::Key_Insert, Qt::ShiftModifier)},
        {"drop", drop},
        {"input method", inputMethod},
        {"context menu", menuPaste},
    };
    auto quiet = [edit] { QToolTip::showText(edit->mapToGlobal(QPoint()), QStringLiteral("-"), edit); };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        edit->setText("12");
        edit->end(false);
        quiet();
        way.put("abcdefgh");
        EXPECT_EQ(edit->text(), "12abc");
        EXPECT_EQ(QToolTip::text(), U("Поле вмещает не более 5 симв.")) << "cut: said";
        edit->setText("1");
        edit->end(false);
        quiet();
        way.put("ab");
        EXPECT_EQ(edit->text(), "1ab");
        EXPECT_EQ(QToolTip::text(), "-") << "nothing cut, nothing said";
        const QString path(40, u'p');
        edit->setText(path);
        EXPECT_EQ(edit->text(), path) << "the limit is lifted again for the program's text";
    }

    edit->setText("12345");
    edit->end(false);
    quiet();
    QTest::keyClicks(edit, "6");
    EXPECT_EQ(edit->text(), "12345");
    EXPECT_EQ(QToolTip::text(), U("Поле вмещает не более 5 симв.")) << "typing that stops says why";

    // A maxLength given to the edit itself is the limit from then on, for every way in.
    edit->setMaxLength(3);
    edit->clear();
    quiet();
    menuPaste("abcdef");
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_EQ(TypingLimit(edit), 3);
    EXPECT_EQ(QToolTip::text(), U("Поле вмещает не более 3 симв."));
    edit->setText("abcdef");
    EXPECT_EQ(edit->text(), "abcdef") << "and it cuts no text the program puts in";

    // Silent by default.
    auto* plain = new QLineEdit(&form);
    SetTypingLimit(plain, 2);
    plain->show();
    quiet();
    QApplication::clipboard()->setText("abc");
    QTest::keyClick(plain, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(plain->text(), "ab");
    EXPECT_EQ(QToolTip::text(), "-");
}

// The focus coming to a window hides a tip, and it comes just after the context menu's paste and
// after a middle click into a window not active yet: the tip is shown again once the edit's window
// has the focus, but not when the focus went to another window first.
TEST(TypingLimits, TheTipOutlastsTheFocusComingToItsWindow)
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    SetTypingLimit(edit, 5, TypingLimitWord::Say);
    form.show();
    QWidget elsewhere;
    elsewhere.show();
    auto focusOn = [](QWidget& window) {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    };
    const QString said = U("Поле вмещает не более 5 симв.");
    for (const bool focusBackFirst : {true, false}) {
        SCOPED_TRACE(focusBackFirst ? "the focus comes back" : "the focus goes elsewhere first");
        ASSERT_TRUE(focusOn(elsewhere));
        edit->clear();
        PasteFromMenu(edit, "abcdefgh");
        EXPECT_EQ(edit->text(), "abcde");
        EXPECT_EQ(QToolTip::text(), said);
        if (!focusBackFirst) {
            QWidget third;
            third.show();
            ASSERT_TRUE(focusOn(third));
        }
        ASSERT_TRUE(focusOn(form));
        QCoreApplication::processEvents();
        EXPECT_EQ(QToolTip::isVisible(), focusBackFirst);
        if (focusBackFirst) EXPECT_EQ(QToolTip::text(), said);
        QToolTip::hideText();
    }
}

} // namespace
