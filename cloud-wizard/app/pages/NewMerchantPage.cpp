/*
 * Asks for a new merchant point's name. Leaving forward refuses a blank name with a message, then
 * registers the device through RegisterDeviceAtMerchant and remembers the login before ForwardStep
 * picks the next page.
 */
#include "NewMerchantPage.h"

#include "AccountSteps.h"
#include "Navigation.h"
#include "WizardHost.h"
#include "ui_NewMerchantPage.h"

#include "QtText.h"

namespace nimbar {

TNewMerchantPage::TNewMerchantPage(TWizardHost& host, QWidget* parent)
    : TWizardPage(host, parent), ui(std::make_unique<Ui::TNewMerchantPage>())
{
    ui->setupUi(this);
}

TNewMerchantPage::~TNewMerchantPage() = default;

QString TNewMerchantPage::MerchantName() const
{
    return ui->edtMerchant->text();
}

void TNewMerchantPage::SetMerchantName(const QString& name)
{
    ui->edtMerchant->setText(name);
}

QLineEdit* TNewMerchantPage::NameField() const
{
    return ui->edtMerchant;
}

void TNewMerchantPage::EnterPage()
{
    Host().EnableNavigation(true, true);
    Host().SetHeader(common::GetResQ("\r\nВВЕДИТЕ НАЗВАНИЕ ТОРГОВОЙ ТОЧКИ "));
}

int TNewMerchantPage::LeavePageForward(QObject*)
{
    // Whitespace alone counts as empty; e.g. "   " is refused.
    if (MerchantName().trimmed().isEmpty()) {
        Host().ShowMessage(common::GetResQ("Укажите имя торговой точки."), QMessageBox::Critical);
        return 0;
    }
    // Both failure paths return 0 without remembering the login or calling ForwardStep.
    if (!RegisterDeviceAtMerchant(Host()))
        return 0;
    RememberLogin(Host());
    return ForwardStep(kNewMerchantPage, {});
}

} // namespace nimbar

#include "moc_NewMerchantPage.cpp"
