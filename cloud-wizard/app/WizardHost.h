#pragma once
// What the wizard's pages ask of the window that holds them: the device engine, the cloud transport,
// the settings file, the bars and buttons, the progress gauge, message boxes and navigation.
//
// Everything runs on the GUI thread. Long steps let window messages run (ProcessMessages, the
// waits), so the cancel button works meanwhile; a confirmed cancel only sets Stopping(), and the
// window closes once the running step has unwound. A step checks Stopping() before it starts
// another device or cloud call.
#include "NimbarTypes.h"

#include <QMessageBox>
#include <QString>

#include <functional>

class QObject;
class QPushButton;

namespace nimbar {

// The service's web site, which the link labels open.
inline const QString kTessoraSite = QStringLiteral("https://tessora.ru");

class TNimbar;
class TessoraTransport;
class TWizardPage;

class TWizardHost {
public:
    virtual ~TWizardHost() = default;

    virtual TNimbar& Engine() = 0;
    virtual TessoraTransport& Transport() = 0;
    virtual TSettingRecord& SettingFromFile() = 0;

    // ---- navigation
    virtual int ActivePageIndex() const = 0;
    // Shows the page and runs its enter step; true when the unattended run is to go on.
    virtual bool GoToPage(int index) = 0;
    virtual TWizardPage* PageAt(int index) const = 0;
    template <class Page>
    Page& PageAs(int index) const
    {
        return dynamic_cast<Page&>(*PageAt(index));
    }
    // The forward handler, as if sender had been clicked (page 9's add button).
    virtual void Forward(QObject* sender) = 0;
    // Ends the wizard once the running step has unwound; restoreTrial first writes the settings
    // read from the device back when the trial values are still on it.
    virtual void RequestClose(bool restoreTrial) = 0;
    // A close is pending: no further step may start, no box is shown.
    virtual bool Stopping() const = 0;
    // Ends the unattended run for good (a step failed).
    virtual void StopAutoContinue() = 0;
    // Runs a handler's step: an error goes to the error log, a close asked for meanwhile follows
    // once the step has ended. A step asked for while another runs is dropped.
    virtual void RunOperation(const std::function<void()>& step) = 0;

    // ---- bars and buttons
    virtual void SetHeader(const QString& text) = 0;
    virtual QPushButton* BackButton() const = 0;
    virtual QPushButton* ForwardButton() const = 0;
    virtual QPushButton* CancelButton() const = 0;
    void EnableNavigation(bool back, bool forward);

    // ---- the progress gauge
    // Clears the cancel flag of the cloud calls and shows the gauge at 0.
    virtual void ShowProgress() = 0;
    virtual void HideProgress() = 0;
    virtual void SetProgressMaximum(int maximum) = 0;
    // Advances the gauge, never past its maximum.
    virtual void AdvanceProgress(int units) = 0;
    // Waits the milliseconds on the engine's clock, advancing the gauge by the units as time passes;
    // a cancel ends it early.
    virtual void WaitWithProgress(int units, int milliseconds) = 0;
    // Negative units fill the gauge, others are added up to its maximum; then the wait.
    virtual void CompleteProgress(int units, int milliseconds) = 0;
    // The timer that advances a visible gauge by 1000 units a second during cloud calls.
    virtual void StartProgressTimer() = 0;
    virtual void StopProgressTimer() = 0;
    virtual void ProcessMessages() = 0;

    // ---- the trial values on the device
    // Set before the trial values are written; cleared when the settings read were written back.
    virtual bool WriteTestingParams() const = 0;
    virtual void setWriteTestingParams(bool value) = 0;
    // The device's own monitoring settings, which Back and Cancel write back while the trial
    // values are on it.
    virtual void KeepOriginalSettings(const TMonitoringSettings& settings) = 0;
    virtual bool RestoreOriginalSettings() = 0;
    // Divisor of the token loop's waits (1 in the program).
    virtual int ScalerTimeout() const = 0;

    // ---- boxes and links
    // A box titled with the application's title; nothing once the wizard is stopping.
    virtual void ShowMessage(const QString& text, QMessageBox::Icon icon) = 0;
    // A question; Cancel (No for Yes/No) once the wizard is stopping.
    virtual QMessageBox::StandardButton Ask(const QString& text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::Icon icon,
                                            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;
    // "Ошибка работы с кассой: (code) description" with the driver's last result.
    void ShowDriverErrorBox();
    virtual void OpenTessoraSite() = 0;
    // The application's title and file version, for the support mail.
    virtual QString ApplicationTitle() const = 0;
    virtual QString VersionText() const = 0;
    // The UDP port of device announcements.
    virtual quint16 AnnouncementPort() const = 0;
};

} // namespace nimbar
