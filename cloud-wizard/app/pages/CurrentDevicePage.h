#pragma once
// Page 2: the checked device is read, gets the trial monitoring values, checks that it reaches the
// servers and obtains its Quil token; then the wizard moves on to the token page by itself. A step
// that fails leaves one of three error panels, or a message and the search page.
#include "MemoLines.h"
#include "WizardPage.h"

#include <QStringList>

#include <memory>

namespace Ui {
class TCurrentDevicePage;
}

class QAbstractButton;
class QTableWidget;

namespace nimbar {

class TCurrentDevicePage : public TWizardPage {
    Q_OBJECT
public:
    enum class TMemoMode { Log, Error };
    enum class TPanel { None, DriverError, RegistrationRefused, ServersUnreachable };

    explicit TCurrentDevicePage(TWizardHost& host, QWidget* parent = nullptr);
    ~TCurrentDevicePage() override;

    // ConfigureSelectedDevice.
    void EnterPage() override;
    TMemoLines* StatusMemo() override { return &fMemo; }

    // "Повторить": the device's own settings go back first, then the page runs again.
    void btnRetryClick();
    void btnSendMailClick();

    // What the page shows, for the window's tests.
    TPanel Panel() const { return fPanel; }
    QStringList ValueRows() const;
    QTableWidget* ValueList() const;
    QWidget* ErrorBar() const;
    QWidget* BottomPanel() const;
    QAbstractButton* SendButton() const;
    QAbstractButton* RetryButton() const;
    TMemoMode MemoMode() const { return fMemoMode; }

private:
    void ConfigureSelectedDevice();
    // The steps after the read; false when one failed.
    void RunSteps();
    bool ReadSelectedDevice();
    void ShowDeviceData();
    bool WriteTrialSettings();
    bool CheckServerReachability();
    bool ObtainToken();
    void ShowTokenSuccess();
    void ShowDriverError();
    void ShowRegistrationRefused();
    void ShowServersUnreachable();
    void ShowErrorPanel(TPanel panel, const QString& text, bool sendButton, bool retryButton);
    void SetMemoMode(TMemoMode mode);
    void SetValueList(const QStringList& rows);
    // A device step failed: its message, then the search page; an unattended run stops.
    void BackToSearch();
    void Add(const QString& text);
    void Replace(const QString& text);
    void SelectCheckedDevice();

    std::unique_ptr<Ui::TCurrentDevicePage> ui;
    TMemoLines fMemo;
    TPanel fPanel = TPanel::None;
    TMemoMode fMemoMode = TMemoMode::Log;
};

} // namespace nimbar
