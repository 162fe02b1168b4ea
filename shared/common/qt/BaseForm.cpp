/*
 * Implements the base form. A depth-first walk finds the form's push and tool buttons, skipping
 * the inner parts of composite controls and other windows. EnableButtons(false) marks each button
 * it disables, so EnableButtons(true) re-enables only those. ShowModal runs a local event loop.
 * SetModalResult and closeEvent set FModalResult and end the loop, and ShowModal reads the result
 * after the loop returns.
 */
#include "BaseForm.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

namespace common {

namespace {

// Marks a button that EnableButtons(false) disabled, so that only those are enabled again.
constexpr char kDisabledByForm[] = "disabledByForm";

// Controls whose children are their own inner parts.
bool IsComposite(const QWidget* w)
{
    return qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QCalendarWidget*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

bool IsButton(const QWidget* w)
{
    return qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w);
}

// A control's children are visited before the control itself.
void WalkButtons(QWidget* control, const std::function<void(QAbstractButton*)>& visit)
{
    if (!IsComposite(control)) {
        for (QObject* child : control->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            // Another window (a dialog parented to the form) has buttons of its own.
            if (w && !w->isWindow()) WalkButtons(w, visit);
        }
    }
    // The cast is valid because IsButton matched only QPushButton or QToolButton, both of which
    // derive from QAbstractButton.
    if (IsButton(control)) visit(static_cast<QAbstractButton*>(control));
}

bool CanFocus(const QWidget* w)
{
    // The null test covers a QPointer cleared because its widget was deleted.
    return w && w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus;
}

} // namespace

void ForEachButton(QWidget* root, const std::function<void(QAbstractButton*)>& visit)
{
    // The root itself is never visited, only the widgets below it.
    for (QObject* child : root->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow()) WalkButtons(w, visit);
    }
}

TBaseForm::TBaseForm(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

void TBaseForm::EnableButtons(bool Value)
{
    if (!Value) {
        // The focused widget is read before any button is disabled, because disabling the focused
        // button moves the focus elsewhere.
        QWidget* focused = focusWidget();
        ForEachButton(this, [&](QAbstractButton* button) {
            // A button that was already disabled gets no mark, so enabling the buttons again
            // leaves it disabled.
            if (!button->isEnabled()) return;
            if (button == focused) FFocusedControl = button;
            button->setProperty(kDisabledByForm, true);
            button->setEnabled(false);
        });
        return;
    }
    ForEachButton(this, [](QAbstractButton* button) {
        if (!button->property(kDisabledByForm).toBool()) return;
        // The mark is removed, so a later EnableButtons(true) does not enable this button if
        // something else disables it.
        button->setProperty(kDisabledByForm, QVariant());
        button->setEnabled(true);
    });
    if (CanFocus(FFocusedControl)) FFocusedControl->setFocus();
    FFocusedControl = nullptr;
}

int TBaseForm::ShowModal()
{
    FModalResult = mrNone;
    // A form embedded as a child widget gets the Dialog flag so that it becomes a window of its
    // own.
    if (!isWindow()) setWindowFlags(windowFlags() | Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    FModalLoop = &loop;
    QPointer<TBaseForm> guard(this);
    // If the form is deleted while the loop runs, the loop quits and the guard becomes null.
    // ShowModal then returns mrCancel without touching any member.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    loop.exec(QEventLoop::DialogExec);
    if (!guard) return mrCancel;
    FModalLoop = nullptr;
    setWindowModality(Qt::NonModal);
    return FModalResult;
}

void TBaseForm::SetModalResult(int value)
{
    FModalResult = value;
    // mrNone, or any result set while the form is not running modally, is only stored.
    if (value != mrNone && FModalLoop) close();
}

void TBaseForm::keyPressEvent(QKeyEvent* event)
{
    QAbstractButton* button = nullptr;
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        // Return on the main keys and Enter on the keypad both press the default button.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) button = FDefaultButton;
        else if (event->key() == Qt::Key_Escape) button = FCancelButton;
    }
    // A missing, disabled or hidden button lets the key reach QWidget's own handling.
    if (button && button->isEnabled() && button->isVisible()) {
        button->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TBaseForm::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // A refused close keeps the modal loop running, and a form that is not modal has no loop to
    // end.
    if (!event->isAccepted() || !FModalLoop) return;
    // A close with no result set, for example from the window's close button, becomes mrCancel. A
    // result set by SetModalResult is kept.
    if (FModalResult == mrNone) FModalResult = mrCancel;
    FModalLoop->quit();
}

} // namespace common

#include "moc_BaseForm.cpp"
