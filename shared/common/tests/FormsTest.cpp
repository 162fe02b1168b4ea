// The base form, the about box, the default error handler and the form translator, offscreen.
#include "AboutBox.h"
#include "Application.h"
#include "BaseForm.h"
#include "Dialogs.h"
#include "EError.h"
#include "LangUtils.h"
#include "Maker.h"
#include "Translation.h"
#include "WidgetTesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace common;
using common::testing::Make;

namespace {

// A dialog-like form with buttons in several places, one of them disabled beforehand.
struct ButtonForm {
    TBaseForm form;
    QPushButton* btnRun;
    // Disabled before any EnableButtons call, so EnableButtons(true) has to leave it disabled
    // rather than enable every button.
    QPushButton* btnOff;
    QToolButton* tbDeep;
    // A check box is a QAbstractButton too, yet EnableButtons must not touch it.
    QCheckBox* chkFlag;
    QTabWidget* tabs;
    QLineEdit* edtClear;

    ButtonForm()
    {
        btnRun = Make<QPushButton>(&form, "btnRun");
        btnOff = Make<QPushButton>(&form, "btnOff");
        btnOff->setEnabled(false);
        auto* box = Make<QGroupBox>(&form, "gbDeep");
        // Placed inside a group box, so a search limited to the form's direct children would miss
        // it.
        tbDeep = Make<QToolButton>(box, "tbDeep");
        chkFlag = Make<QCheckBox>(&form, "chkFlag");
        tabs = Make<QTabWidget>(&form, "tabs");
        // Thirty tabs in an 80 by 60 widget overflow the tab bar, so with scroll buttons on, the
        // tab widget makes its own QToolButton arrows; these are inner buttons that EnableButtons
        // must skip.
        for (int i = 0; i < 30; ++i) tabs->addTab(new QWidget, QStringLiteral("Tab %1").arg(i));
        tabs->setUsesScrollButtons(true);
        tabs->resize(80, 60);
        edtClear = Make<QLineEdit>(&form, "edtClear");
        // With text present, the clear button is another inner QToolButton of a control.
        edtClear->setClearButtonEnabled(true);
        edtClear->setText("x");
    }

    // Inner tool buttons of the tab bar and the line edit.
    std::vector<QToolButton*> innerButtons() const
    {
        // Only tool buttons found under the two controls; the form's own btnRun and tbDeep never
        // appear here.
        std::vector<QToolButton*> inner;
        for (auto* b : tabs->findChildren<QToolButton*>()) inner.push_back(b);
        for (auto* b : edtClear->findChildren<QToolButton*>()) inner.push_back(b);
        return inner;
    }
};

// Runs action once the next modal loop is running.
void WhenModal(std::function<void()> action)
{
    // A zero-delay timer fires from the next event loop that runs; here that is the modal loop
    // started right after the call, so action sees the open dialog.
    QTimer::singleShot(0, qApp, std::move(action));
}

} // namespace

TEST(BaseForm, EnableButtonsTouchesOnlyTheButtonsItDisabled)
{
    ButtonForm f;
    std::vector<bool> innerEnabled;
    // The inner buttons' states are recorded rather than assumed, since they need not all be
    // enabled at the start.
    for (QToolButton* inner : f.innerButtons()) innerEnabled.push_back(inner->isEnabled());
    ASSERT_FALSE(innerEnabled.empty());
    // Disabling reaches the direct button, the nested tool button and the already disabled one
    // alike.
    f.form.EnableButtons(false);
    EXPECT_FALSE(f.btnRun->isEnabled());
    EXPECT_FALSE(f.tbDeep->isEnabled());
    EXPECT_FALSE(f.btnOff->isEnabled());
    EXPECT_TRUE(f.chkFlag->isEnabled()) << "a check box is not a button";
    std::vector<bool> innerAfter;
    for (QToolButton* inner : f.innerButtons()) innerAfter.push_back(inner->isEnabled());
    EXPECT_EQ(innerAfter, innerEnabled) << "inner parts of controls are not the form's buttons";

    // Re-enabling switches on only the buttons the earlier call switched off.
    f.form.EnableButtons(true);
    EXPECT_TRUE(f.btnRun->isEnabled());
    EXPECT_TRUE(f.tbDeep->isEnabled());
    EXPECT_FALSE(f.btnOff->isEnabled()) << "disabled before, so left alone";
}

TEST(BaseForm, ForEachButtonVisitsChildrenBeforeTheirControl)
{
    TBaseForm form;
    auto* outer = Make<QPushButton>(&form, "outer");
    auto* inner = Make<QPushButton>(outer, "inner");
    std::vector<QAbstractButton*> order;
    // A button nested in another button is reported before the outer one, as the expected order
    // inner, outer shows.
    ForEachButton(&form, [&](QAbstractButton* b) { order.push_back(b); });
    EXPECT_EQ(order, (std::vector<QAbstractButton*>{inner, outer}));
}

TEST(BaseForm, FocusReturnsToTheButtonThatHadIt)
{
    ButtonForm f;
    // The form is shown and made the active window so that setFocus takes effect and the
    // precondition below can hold.
    f.form.show();
    QApplication::setActiveWindow(&f.form);
    f.btnRun->setFocus();
    ASSERT_TRUE(f.btnRun->hasFocus());
    f.form.EnableButtons(false);
    // Disabling the focused button moves focus off it; EnableButtons(true) must then give focus
    // back to the same button.
    EXPECT_FALSE(f.btnRun->hasFocus());
    f.form.EnableButtons(true);
    EXPECT_TRUE(f.btnRun->hasFocus());
}

TEST(BaseForm, ShowModalEndsWithTheResultOfItsButtons)
{
    struct Case {
        const char* name;
        std::function<void(TBaseForm&, QPushButton& ok, QPushButton& cancel)> action;
        int expected;
    };
    // Each case runs on a fresh form and names the modal result ShowModal must return.
    const Case cases[] = {
        {"ok button", [](TBaseForm&, QPushButton& ok, QPushButton&) { ok.click(); }, mrOk},
        {"enter clicks the default button", [](TBaseForm& f, QPushButton&, QPushButton&) { QTest::keyClick(&f, Qt::Key_Return); }, mrOk},
        {"escape clicks the cancel button", [](TBaseForm& f, QPushButton&, QPushButton&) { QTest::keyClick(&f, Qt::Key_Escape); }, mrCancel},
        {"closing the window", [](TBaseForm& f, QPushButton&, QPushButton&) { f.close(); }, mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBaseForm form;
        auto* ok = Make<QPushButton>(&form, "btnOK");
        auto* cancel = Make<QPushButton>(&form, "btnCancel");
        // The buttons carry no result of their own; these connections set it, so Return and Escape
        // reach mrOk and mrCancel only by clicking the default and cancel buttons.
        QObject::connect(ok, &QPushButton::clicked, &form, [&form] { form.SetModalResult(mrOk); });
        QObject::connect(cancel, &QPushButton::clicked, &form, [&form] { form.SetModalResult(mrCancel); });
        form.SetDefaultButton(ok);
        form.SetCancelButton(cancel);
        // The action runs inside ShowModal's loop; its captures by reference stay valid because
        // ShowModal returns before form, ok and cancel go out of scope.
        WhenModal([&] { c.action(form, *ok, *cancel); });
        EXPECT_EQ(form.ShowModal(), c.expected);
        // However the case ended the loop, the form must be hidden afterwards.
        EXPECT_FALSE(form.isVisible());
    }
}

TEST(AboutBox, ShowsTitleVersionLinesAndMaker)
{
    // While scope lives, link activations are recorded in dialogs.urls, where the test checks them
    // afterwards.
    RecordingDialogs dialogs;
    ScopedDialogs scope(dialogs);
    QWidget owner;
    // The about box is opened over a visible owner window.
    owner.show();
    bool checked = false;
    WhenModal([&] {
        // An ASSERT inside this lambda leaves only the lambda, so checked tells afterwards whether
        // every check ran.
        auto* about = qobject_cast<TfmAbout*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->windowTitle(), "О программе");
        auto label = [about](const char* name) { return about->findChild<QLabel*>(name); };
        EXPECT_EQ(label("lblTitle")->text(), "Тест драйвера KKT");
        auto* versions = about->findChild<QListWidget*>("lbVersion");
        ASSERT_EQ(versions->count(), 2);
        EXPECT_EQ(versions->item(1)->text(), "line 2");
        EXPECT_EQ(label("lblCompany")->text(), MakerCompanyLine());
        EXPECT_TRUE(about->findChild<QPlainTextEdit*>("memAddress")->isReadOnly());
        EXPECT_FALSE(label("imgLogo")->pixmap().isNull());
        // Emitting linkActivated stands for a click on each link, with the texts the labels are
        // expected to pass on.
        emit label("lblSupport")->linkActivated(QStringLiteral("mailto:") + kMakerSupportMail);
        emit label("lblWebSite")->linkActivated(kMakerWebSite);
        checked = true;
        // Escape closes the box and ends its modal loop, so ShowAboutBox returns.
        QTest::keyClick(about, Qt::Key_Escape);
    });
    // Each text line becomes one list item; item 1 is the second line.
    ShowAboutBox(&owner, "Тест драйвера KKT", {"Версия теста: 1.0", "line 2"});
    EXPECT_TRUE(checked);
    ASSERT_EQ(dialogs.urls.size(), 2u);
    EXPECT_EQ(dialogs.urls[0], QUrl(QStringLiteral("mailto:support@lorvik.example")));
    EXPECT_EQ(dialogs.urls[1], QUrl(kMakerWebSite));
    // Once the box is closed no modal widget remains.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ErrorHandler, AbortIsSilentOtherErrorsShowTheirText)
{
    RecordingDialogs dialogs;
    ScopedDialogs scope(dialogs);
    SetApplicationTitle("Тест драйвера KKT");
    // An EAbort shows nothing: no message is recorded.
    ShowException(std::make_exception_ptr(EAbort()));
    EXPECT_TRUE(dialogs.messages.empty());
    try {
        throw EError("Некорректное значение в поле \"Password\"");
    } catch (...) {
        // HandleException works on the exception currently being handled, so it is called inside
        // the catch block.
        HandleException();
    }
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Некорректное значение в поле \"Password\"");
    // The message title is the application title set above.
    EXPECT_EQ(dialogs.messages[0].title, "Тест драйвера KKT");
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
}

TEST(FormTranslator, AnswersFromTheCatalogue)
{
    // The translator is made before any binding; its answers follow the catalogue bound at each
    // call, as the switch to RU below shows.
    GettextTranslator translator;
    BindTranslation("quorbin", LORVIK_BIN_DIR, "EN");
    EXPECT_EQ(translator.translate("TfmAbout", "Наш Web-сайт:"), "Our web site:");
    // A null string, not the source text, signals no translation, so Qt keeps the text it already
    // has.
    EXPECT_TRUE(translator.translate("TfmAbout", "Текст, которого нет в каталоге").isNull());
    EXPECT_TRUE(translator.translate("TfmAbout", "").isNull());
    BindTranslation("quorbin", LORVIK_BIN_DIR, "RU");
    // With RU bound no catalogue answers, since the source texts are already Russian.
    EXPECT_TRUE(translator.translate("TfmAbout", "Наш Web-сайт:").isNull());
}
