/*
 * Technical-server page (Zarn), shown before the account choice. Entering it resets its controls
 * to defaults, or to the settings file's values when the file is enabled. The server check box
 * gates the firmware-management box and the period field. Leaving forward builds one settings
 * record from this page and from the finance page's controls, writes it to the device, and reads
 * the device back. The result is kept as the device's original settings. On failure the page stays
 * and the navigation comes back.
 */
#include "TechServerPage.h"

#include "FinanceServerPage.h"
#include "Navigation.h"
#include "WizardHost.h"
#include "ui_TechServerPage.h"

#include "Nimbar.h"

#include "QtText.h"

namespace nimbar {

namespace {
// Zarn period put into the spin box on every entry, unless an enabled settings file overrides it.
constexpr int kDefaultZarnTimeout = 120;
} // namespace

TTechServerPage::TTechServerPage(TWizardHost& host, QWidget* parent)
    : TWizardPage(host, parent), ui(std::make_unique<Ui::TTechServerPage>())
{
    ui->setupUi(this);
    // A state set from code runs the rule as a click does.
    connect(ui->chkEnableZarnServ, &QCheckBox::toggled, this, [this] { chkEnableZarnServClick(); });
    // Run once by hand so the enabled states match the box's initial state from the form.
    chkEnableZarnServClick();
}

TTechServerPage::~TTechServerPage() = default;

QCheckBox* TTechServerPage::ZarnEnabledBox() const
{
    return ui->chkEnableZarnServ;
}

QCheckBox* TTechServerPage::ManageAppsBox() const
{
    return ui->chkManageApps;
}

QSpinBox* TTechServerPage::ZarnTimeoutField() const
{
    return ui->seZarnTimeout;
}

QLabel* TTechServerPage::WaitLabel() const
{
    return ui->lblZarnWait;
}

void TTechServerPage::EnterPage()
{
    ui->lblZarnWait->hide();
    Host().SetHeader(common::GetResQ("\r\nНАСТРОЙКИ ТЕХНИЧЕСКОГО СЕРВЕРА"));
    Host().EnableNavigation(true, true);
    // Set before the file is consulted, so a file that is not enabled leaves exactly these
    // defaults.
    ui->chkEnableZarnServ->setChecked(true);
    ui->seZarnTimeout->setValue(kDefaultZarnTimeout);
    // Offered from the start only with an SD card.
    const bool sdCard = Host().Engine().IsSD_Card();
    ui->chkManageApps->setEnabled(sdCard);
    ui->chkManageApps->setChecked(sdCard);
    if (const TSettingRecord& file = Host().SettingFromFile(); file.Enabled) {
        ui->chkEnableZarnServ->setChecked(file.UseZarn);
        ui->seZarnTimeout->setValue(file.ZarnTimeout);
        ui->chkManageApps->setChecked(file.ManageApp);
        // The file's choice as given, under the server's rule: the box follows the server's box,
        // which the file may have left as it was.
        chkEnableZarnServClick();
    }
}

void TTechServerPage::chkEnableZarnServClick()
{
    const bool on = ui->chkEnableZarnServ->isChecked();
    // The box keeps its checked state when re-enabled; only turning the server off clears it, so
    // off-then-on leaves it unchecked.
    ui->chkManageApps->setEnabled(on);
    ui->seZarnTimeout->setEnabled(on);
    ui->lblZarnTimeout->setEnabled(on);
    if (!on)
        ui->chkManageApps->setChecked(false);
}

TMonitoringSettings TTechServerPage::ChosenSettings() const
{
    // Page 5's controls are read as they stand, even when page 5 was skipped for a device without
    // a card.
    const TFinanceServerPage& finance = Host().PageAs<TFinanceServerPage>(kFinanceServerPage);
    TMonitoringSettings s;
    // The device takes flags as 1 or 0, not as bool.
    s.QuilEnabled = finance.QuilEnabledBox()->isChecked() ? 1 : 0;
    s.ZarnEnabled = ui->chkEnableZarnServ->isChecked() ? 1 : 0;
    s.QuilTimeout = finance.QuilTimeoutField()->value();
    s.ZarnTimeout = ui->seZarnTimeout->value();
    s.ZarnUpgrade = ui->chkManageApps->isChecked() ? 1 : 0;
    s.QuilHide = finance.HideGoodsBox()->isChecked() ? 1 : 0;
    return s;
}

bool TTechServerPage::ApplyMonitoringSettings()
{
    if (Host().Engine().SetMonitoringParameters(ChosenSettings()))
        return true;
    // The driver's error is shown here, so callers only need the false result.
    Host().ShowDriverErrorBox();
    return false;
}

int TTechServerPage::LeavePageForward(QObject*)
{
    TWizardHost& host = Host();
    TNimbar& engine = host.Engine();
    // The wait label and the disabled navigation must be painted before the blocking driver calls,
    // hence ProcessMessages right after them.
    ui->lblZarnWait->show();
    host.EnableNavigation(false, false);
    host.ProcessMessages();
    // Restores the label and both buttons on every exit path: the normal one below and the rethrow
    // in the catch.
    auto finish = [this, &host] {
        ui->lblZarnWait->hide();
        host.EnableNavigation(true, true);
    };
    bool ok = false;
    try {
        // A stop requested during the write skips the read-back and keeps the page.
        ok = ApplyMonitoringSettings() && !host.Stopping();
        if (ok) {
            // Read back, so that the settings held as the device's own are the chosen ones.
            ok = engine.LoadDataFromKKM();
            if (ok)
                host.KeepOriginalSettings(engine.CurrentDeviceLodedData().MonitoringSettings);
            else
                host.ShowDriverErrorBox();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (!ok)
        return 0;
    // Both pages are reset as on a fresh entry, so going back to either shows defaults or file
    // values rather than the last edits.
    EnterPage();
    host.PageAs<TFinanceServerPage>(kFinanceServerPage).EnterPage();
    return ForwardStep(kTechServerPage, {});
}

} // namespace nimbar

#include "moc_TechServerPage.cpp"
