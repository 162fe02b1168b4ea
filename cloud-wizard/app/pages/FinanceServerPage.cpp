/*
 * Holds the finance server choices: whether the server is used, whether goods are hidden, and the
 * sending period. Each entry resets the controls to their defaults (on, period 300, goods shown)
 * and, when the settings file is enabled, takes its values instead. chkEnableQuilServClick then
 * enables or clears the dependent controls.
 */
#include "FinanceServerPage.h"

#include "WizardHost.h"
#include "ui_FinanceServerPage.h"

#include "QtText.h"

namespace nimbar {

namespace {
constexpr int kDefaultQuilTimeout = 300;
} // namespace

TFinanceServerPage::TFinanceServerPage(TWizardHost& host, QWidget* parent)
    : TWizardPage(host, parent), ui(std::make_unique<Ui::TFinanceServerPage>())
{
    ui->setupUi(this);
    // A state set from code runs the rule as a click does.
    connect(ui->chkEnableQuilServ, &QCheckBox::toggled, this, [this] { chkEnableQuilServClick(); });
    // Run once so the dependent controls match the checkbox's initial state before any toggle.
    chkEnableQuilServClick();
}

TFinanceServerPage::~TFinanceServerPage() = default;

QCheckBox* TFinanceServerPage::QuilEnabledBox() const
{
    return ui->chkEnableQuilServ;
}

QCheckBox* TFinanceServerPage::HideGoodsBox() const
{
    return ui->chkHideGoods;
}

QSpinBox* TFinanceServerPage::QuilTimeoutField() const
{
    return ui->seQuilTimeout;
}

void TFinanceServerPage::EnterPage()
{
    Host().SetHeader(common::GetResQ("\r\nНАСТРОЙКИ ФИНАСОВОГО СЕРВЕРА"));
    Host().EnableNavigation(true, true);
    ui->chkEnableQuilServ->setChecked(true);
    ui->seQuilTimeout->setValue(kDefaultQuilTimeout);
    ui->chkHideGoods->setChecked(false);
    if (const TSettingRecord& file = Host().SettingFromFile(); file.Enabled) {
        ui->chkEnableQuilServ->setChecked(file.UseQuil);
        ui->chkHideGoods->setChecked(file.HideGoods);
        ui->seQuilTimeout->setValue(file.QuilTimeout);
    }
    // Called explicitly because setChecked emits toggled only when the state actually changes.
    chkEnableQuilServClick();
}

void TFinanceServerPage::chkEnableQuilServClick()
{
    const bool on = ui->chkEnableQuilServ->isChecked();
    ui->chkHideGoods->setEnabled(on);
    ui->seQuilTimeout->setEnabled(on);
    ui->lblQuilTimeout->setEnabled(on);
    // Turning the server off also clears the goods box, so it is never left checked while
    // disabled.
    if (!on)
        ui->chkHideGoods->setChecked(false);
}

} // namespace nimbar

#include "moc_FinanceServerPage.cpp"
