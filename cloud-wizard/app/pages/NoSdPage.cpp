/*
 * Page shown for a device without an SD card. Entering it sets the warning header and enables both
 * navigation buttons. Leaving it uses the base page's behaviour.
 */
#include "NoSdPage.h"

#include "WizardHost.h"
#include "ui_NoSdPage.h"

#include "QtText.h"

namespace nimbar {

TNoSdPage::TNoSdPage(TWizardHost& host, QWidget* parent)
    : TWizardPage(host, parent), ui(std::make_unique<Ui::TNoSdPage>())
{
    ui->setupUi(this);
}

TNoSdPage::~TNoSdPage() = default;

void TNoSdPage::EnterPage()
{
    Host().EnableNavigation(true, true);
    Host().SetHeader(common::GetResQ("\r\nВНИМАНИЕ - ОГРАНИЧЕНИЯ"));
}

} // namespace nimbar

#include "moc_NoSdPage.cpp"
