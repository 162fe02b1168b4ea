/*
 * Final page: shows the current device's serial number, selected in a field, and the service's
 * site link. On entry Back and Forward are hidden and Cancel is relabelled as Close, so from here
 * the wizard can only be closed.
 */
#include "DonePage.h"

#include "WizardHost.h"
#include "ui_DonePage.h"

#include "Nimbar.h"

#include "QtText.h"

#include <QPushButton>

namespace nimbar {

TDonePage::TDonePage(TWizardHost& host, QWidget* parent)
    : TWizardPage(host, parent), ui(std::make_unique<Ui::TDonePage>())
{
    ui->setupUi(this);
    MakeSiteLink(ui->lnklblTESSORA);
}

TDonePage::~TDonePage() = default;

QLineEdit* TDonePage::SerialNumberField() const
{
    return ui->edtSN;
}

void TDonePage::EnterPage()
{
    TWizardHost& host = Host();
    host.SetHeader(common::GetResQ("\r\nВАША КАССА ПОДКЛЮЧЕНА К СЕРВИСУ"));
    // Closing now asks nothing.
    host.CancelButton()->setText(common::GetResQ("Закрыть"));
    host.CancelButton()->show();
    host.BackButton()->hide();
    host.ForwardButton()->hide();
    ui->edtSN->setText(host.Engine().CurrentDeviceLodedData().SN);
    ui->edtSN->setFocus();
    ui->edtSN->selectAll();
}

} // namespace nimbar

#include "moc_DonePage.cpp"
