#pragma once
// Page 6: the technical server (Zarn): on or off, firmware management, the sending period. Leaving it
// writes the settings of pages 5 and 6 to the device.
#include "WizardPage.h"

#include <memory>

namespace Ui {
class TTechServerPage;
}

class QCheckBox;
class QLabel;
class QSpinBox;

namespace nimbar {

struct TMonitoringSettings;

class TTechServerPage : public TWizardPage {
    Q_OBJECT
public:
    explicit TTechServerPage(TWizardHost& host, QWidget* parent = nullptr);
    ~TTechServerPage() override;

    // Resets the controls to the defaults, or to the settings file's values.
    void EnterPage() override;
    // Writes the chosen settings and reads the device again; a failure is shown and keeps the page.
    int LeavePageForward(QObject* sender) override;

    QCheckBox* ZarnEnabledBox() const;
    QCheckBox* ManageAppsBox() const;
    QSpinBox* ZarnTimeoutField() const;
    QLabel* WaitLabel() const;

private:
    // Firmware management and the period are choices exactly while the server is on.
    void chkEnableZarnServClick();
    // The settings of pages 5 and 6 as the device takes them.
    TMonitoringSettings ChosenSettings() const;
    bool ApplyMonitoringSettings();

    std::unique_ptr<Ui::TTechServerPage> ui;
};

} // namespace nimbar
