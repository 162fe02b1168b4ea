#pragma once
// The wizard's window: the header bar, the pages on a stacked widget (only the window's code turns
// them), and the bottom bar with the progress gauge, the version and the three buttons. It owns the
// device engine, the cloud transport and the error log, and runs navigation, the unattended run and
// cancel.
//
// A confirmed cancel (or the close box) while a step runs only asks that step to stop: the engine's
// cancel request, the transport's cancel flag and socket. The window closes, and frees the engine,
// once the step has unwound; when the device's own settings are to be written back, only after a
// device call the cancel gave up on has ended too.
#include "WizardHost.h"

#include "CloudSettings.h"
#include "Nimbar.h"
#include "TessoraTransport.h"

#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QTimer;

namespace Ui {
class TfrmNimbar;
}

namespace nimbar {

class ErrorLog;

inline constexpr quint16 kAnnouncementPort = 16327;
// The program's exit code after a faulty settings file ended it.
inline constexpr int kExitFaultySettingsFile = 1;

struct TfrmNimbarOptions {
    // The settings file, the certificate files and the error log; the program's folder when empty.
    QString programDir;
    // The engine's driver creation, clock and service address; the driver by its class name, the
    // system's clock and the service of the cloud settings when empty.
    std::function<TNimbar::Deps()> engineDeps;
    // The transport's settings; those of the cloud settings with programDir when empty.
    std::function<TransportSettings()> transportSettings;
    quint16 announcementPort = kAnnouncementPort;
};

class TfrmNimbar : public QWidget, public TWizardHost {
    Q_OBJECT
public:
    using Options = TfrmNimbarOptions;

    explicit TfrmNimbar(Options options = {}, QWidget* parent = nullptr);
    ~TfrmNimbar() override;

    // The application's exception handler: the error goes to the error log, never to the user.
    void OnAppException(std::exception_ptr error) noexcept;
    // The window's title: "(x64)" or "(x32)" appended to the program's name.
    static QString ApplicationTitleText();

    // ---- TWizardHost
    TNimbar& Engine() override;
    TessoraTransport& Transport() override { return *fTransport; }
    TSettingRecord& SettingFromFile() override { return fSettingFromFile; }
    int ActivePageIndex() const override;
    bool GoToPage(int index) override;
    TWizardPage* PageAt(int index) const override;
    void Forward(QObject* sender) override;
    void RequestClose(bool restoreTrial) override;
    bool Stopping() const override { return fClosePending; }
    void StopAutoContinue() override { fSettingFromFile.AutoContinue = false; }
    void SetHeader(const QString& text) override;
    QPushButton* BackButton() const override;
    QPushButton* ForwardButton() const override;
    QPushButton* CancelButton() const override;
    void ShowProgress() override;
    void HideProgress() override;
    void SetProgressMaximum(int maximum) override;
    void AdvanceProgress(int units) override;
    void WaitWithProgress(int units, int milliseconds) override;
    void CompleteProgress(int units, int milliseconds) override;
    void StartProgressTimer() override;
    void StopProgressTimer() override;
    void ProcessMessages() override;
    bool WriteTestingParams() const override { return fWriteTestingParams; }
    void setWriteTestingParams(bool value) override { fWriteTestingParams = value; }
    void KeepOriginalSettings(const TMonitoringSettings& settings) override { fOriginalSettings = settings; }
    bool RestoreOriginalSettings() override;
    int ScalerTimeout() const override { return fScalerTimeout; }
    void ShowMessage(const QString& text, QMessageBox::Icon icon) override;
    QMessageBox::StandardButton Ask(const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) override;
    void OpenTessoraSite() override;
    QString ApplicationTitle() const override;
    QString VersionText() const override;
    quint16 AnnouncementPort() const override { return fOptions.announcementPort; }

    // ---- for the program and its tests
    // The header as set, line breaks and all.
    const QString& HeaderText() const { return fHeader; }
    QString PageTitle() const;
    QProgressBar* Gauge() const;
    QLabel* VersionLabel() const;
    bool HasEngine() const { return fNimbar != nullptr; }
    ErrorLog& Log() { return *fErrorLog; }
    bool ProgressTimerActive() const;
    // A window step runs (it may be letting messages run).
    bool IsBusy() const { return fBusy > 0; }
    // The program's exit code once the window has closed: 0, or kExitFaultySettingsFile.
    int ExitCode() const { return fExitCode; }

    // The buttons' handlers.
    void btnForwardClick(QObject* sender);
    void btnBackwardClick();
    void btnCancelOperClick();
    // The automatic start of an unattended run: forward, if the welcome page is still shown.
    void AutoStart();

    // Runs a step of the window: an error it raises goes to the error log, and a close asked for
    // meanwhile follows once the outermost step has ended. Nothing while another step runs.
    void RunOperation(const std::function<void()>& step) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    bool LoadSettingsFile();
    void OnDeviceFound(const QString& text, const TDeviceParameters* device, std::uint8_t modify);
    void AddStatusLine(const QString& text, bool replaceLast);
    void OnProgress(int value, int maximum);
    int BackStep() const;
    void FinishClose();
    void ReleaseEngine();
    // RunOperation also inside another step: the cancel.
    void RunStep(const std::function<void()>& step);

    Options fOptions;
    CloudSettings fCloudSettings;
    std::unique_ptr<Ui::TfrmNimbar> ui;
    std::unique_ptr<ErrorLog> fErrorLog;
    TessoraTransport* fTransport = nullptr;
    QTimer* tmrProgress = nullptr;
    std::vector<TWizardPage*> fPages;
    QString fHeader;

    TNimbar* fNimbar = nullptr;
    bool fWriteTestingParams = false;
    TMonitoringSettings fOriginalSettings;
    int fScalerTimeout = 1;
    TSettingRecord fSettingFromFile;

    int fBusy = 0;
    int fExitCode = 0;
    bool fShown = false;
    bool fClosePending = false;
    bool fRestoreOnClose = false;
    bool fCloseAllowed = false;
};

} // namespace nimbar
