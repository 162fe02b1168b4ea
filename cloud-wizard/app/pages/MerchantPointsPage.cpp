/*
 * Lists the account's merchant points from the engine on each entry and lets the user check one,
 * or use the add button to create a new one. With an enabled settings file, the point named there
 * is checked; otherwise a lone point is checked automatically. Leaving forward registers the
 * device at the checked point and remembers the login before ForwardStep picks the next page. The
 * add button skips registration and reports itself through addMerchantButton.
 */
#include "MerchantPointsPage.h"

#include "AccountSteps.h"
#include "Navigation.h"
#include "RadioCheckList.h"
#include "WizardHost.h"
#include "ui_MerchantPointsPage.h"

#include "Format.h"
#include "Nimbar.h"

#include "QtText.h"

#include <QPushButton>

namespace nimbar {

TMerchantPointsPage::TMerchantPointsPage(TWizardHost& host, QWidget* parent)
    : TWizardPage(host, parent), ui(std::make_unique<Ui::TMerchantPointsPage>())
{
    ui->setupUi(this);
    // Clicking an entry checks it and lets the user go on.
    connect(ui->rxchcklstbxPoints, &TRadioCheckList::CheckedChanged, this,
            [this] { Host().ForwardButton()->setEnabled(HasCheckedPoint()); });
    // The add button moves forward with itself as the sender, the case LeavePageForward compares
    // against.
    OnClick(ui->btnAddMerchant, [this] { Host().Forward(ui->btnAddMerchant); });
}

TMerchantPointsPage::~TMerchantPointsPage() = default;

bool TMerchantPointsPage::HasCheckedPoint() const
{
    return ui->rxchcklstbxPoints->CheckedRow() >= 0;
}

QString TMerchantPointsPage::CheckedPoint() const
{
    return ui->rxchcklstbxPoints->CheckedText();
}

void TMerchantPointsPage::ClearList()
{
    ui->rxchcklstbxPoints->clear();
}

TRadioCheckList& TMerchantPointsPage::PointList() const
{
    return *ui->rxchcklstbxPoints;
}

QAbstractButton* TMerchantPointsPage::AddButton() const
{
    return ui->btnAddMerchant;
}

void TMerchantPointsPage::EnterPage()
{
    TWizardHost& host = Host();
    host.SetHeader(common::GetResQ("\r\nВЫБЕРИТЕ ТОРГОВУЮ ТОЧКУ ИЛИ СОЗДАЙТЕ НОВУЮ"));
    TRadioCheckList& list = *ui->rxchcklstbxPoints;
    // The list is rebuilt each time, so any earlier check is dropped.
    list.clear();
    for (const QString& name : host.Engine().MerchantList())
        list.AddEntry(name);
    if (const TSettingRecord& file = host.SettingFromFile(); file.Enabled) {
        // Names are matched without regard to letter case.
        int found = -1;
        // The first match wins; e.g. a file name of "shop" checks the entry "Shop" if no earlier
        // row matches.
        for (int i = 0; i < list.count() && found < 0; ++i)
            if (list.item(i)->text().compare(file.MerchantPoint, Qt::CaseInsensitive) == 0)
                found = i;
        // A name that is not found shows an error and leaves nothing checked, so Forward stays
        // off.
        if (found < 0)
            host.ShowMessage(Format(common::GetResQ("Торговая точка \"%s\" не найдена"), {file.MerchantPoint}),
                             QMessageBox::Critical);
        else
            list.CheckRow(found);
    } else if (list.count() == 1) {
        list.CheckRow(0);
    }
    host.ForwardButton()->setEnabled(HasCheckedPoint());
    host.BackButton()->setEnabled(true);
}

int TMerchantPointsPage::LeavePageForward(QObject* sender)
{
    TStepFacts facts;
    facts.addMerchantButton = sender == ui->btnAddMerchant;
    if (!facts.addMerchantButton) {
        // A failed registration returns 0 without remembering the login or calling ForwardStep.
        if (!RegisterDeviceAtMerchant(Host()))
            return 0;
        RememberLogin(Host());
    }
    return ForwardStep(kMerchantPointsPage, facts);
}

} // namespace nimbar

#include "moc_MerchantPointsPage.cpp"
