/*
 * Wizard's first page. Entering it sets the header, enables Forward and hides Back, since nothing
 * comes before it. Leaving forward empties the device-search page's list, so that page searches
 * again instead of showing an earlier result.
 */
#include "WelcomePage.h"

#include "FindDevicesPage.h"
#include "Navigation.h"
#include "WizardHost.h"
#include "ui_WelcomePage.h"

#include "QtText.h"

#include <QPushButton>

namespace nimbar {

TWelcomePage::TWelcomePage(TWizardHost& host, QWidget* parent)
    : TWizardPage(host, parent), ui(std::make_unique<Ui::TWelcomePage>())
{
    ui->setupUi(this);
    MakeSiteLink(ui->lnklblTESSORA);
}

TWelcomePage::~TWelcomePage() = default;

void TWelcomePage::EnterPage()
{
    Host().SetHeader(common::GetResQ("\r\nМАСТЕР ПОДКЛЮЧЕНИЯ ККТ К СИСТЕМЕ «ТЕССОРА»"));
    Host().ForwardButton()->setEnabled(true);
    Host().BackButton()->hide();
}

int TWelcomePage::LeavePageForward(QObject*)
{
    Host().PageAs<TFindDevicesPage>(kFindDevicesPage).ClearDevices();
    return ForwardStep(kWelcomePage, {});
}

} // namespace nimbar

#include "moc_WelcomePage.cpp"
