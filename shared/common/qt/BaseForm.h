#pragma once
// The base of every form of the suite's windows: buttons disabled and enabled as a whole while an
// operation runs, and, for dialogs, the modal run with its result and default and cancel buttons.
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

class QEventLoop;

namespace common {

// The buttons of a form: push and tool buttons (check boxes and radio buttons are not), visited
// depth first, the children of a control before the control. The inner parts of composite controls
// (a tab bar's scroll arrows, a line edit's clear button, a calendar's navigation) are not buttons
// of the form and are not visited.
void ForEachButton(QWidget* root, const std::function<void(QAbstractButton*)>& visit);

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

class TBaseForm : public QWidget {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // False: disables the enabled buttons, marking each, and remembers the focused one.
    // True: enables the marked buttons only and gives the focus back when the button can take it.
    virtual void EnableButtons(bool Value);

    // Shows the form as a modal window and returns when it closes: the modal result it closed with
    // (mrCancel when it was simply closed).
    int ShowModal();
    int ModalResult() const { return FModalResult; }
    // A result other than mrNone closes a form shown modally.
    void SetModalResult(int value);

    // Enter clicks the default button, Escape the cancel button, when they are enabled and visible.
    void SetDefaultButton(QAbstractButton* button) { FDefaultButton = button; }
    void SetCancelButton(QAbstractButton* button) { FCancelButton = button; }

    // The folder the form's file dialogs last used (Dialogs.h); kept with its controls' values
    // (ControlParams.h). Empty until one is used.
    QString LastFolder() const { return FLastFolder; }
    void SetLastFolder(const QString& folder) { FLastFolder = folder; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // The control that had the focus when the buttons were disabled.
    QPointer<QWidget> FFocusedControl;

private:
    int FModalResult = mrNone;
    QEventLoop* FModalLoop = nullptr; // while ShowModal runs
    QPointer<QAbstractButton> FDefaultButton;
    QPointer<QAbstractButton> FCancelButton;
    QString FLastFolder;
};

} // namespace common
