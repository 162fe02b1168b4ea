/*
 * Shows three radio choices for the personal account: a new one, an existing one, or none. Any
 * check of a button, from a click or from code, runs rgTessorixClick, which sets the host's
 * buttons for the current choice. Choosing none enables forward, relabels it to finish and hides
 * back and cancel. On entry an enabled settings file preselects the choice from its account.
 * Leaving forward with none asks the host to close; any other choice steps on from this page.
 */
#include "AccountChoicePage.h"

#include "Navigation.h"
#include "WizardHost.h"
#include "ui_AccountChoicePage.h"

#include "QtText.h"

#include <QPushButton>

namespace nimbar {

TAccountChoicePage::TAccountChoicePage(TWizardHost& host, QWidget* parent)
    : TWizardPage(host, parent), ui(std::make_unique<Ui::TAccountChoicePage>())
{
    ui->setupUi(this);
    // A radio button checked from code runs the handler as a click does.
    for (QRadioButton* radio : {ui->rbVeskNewProfile, ui->rbVeskUseProfile, ui->rbVeskExit})
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                rgTessorixClick();
        });
}

TAccountChoicePage::~TAccountChoicePage() = default;

TAccountChoice TAccountChoicePage::Choice() const
{
    if (ui->rbVeskNewProfile->isChecked())
        return TAccountChoice::NewProfile;
    if (ui->rbVeskUseProfile->isChecked())
        return TAccountChoice::UseProfile;
    if (ui->rbVeskExit->isChecked())
        return TAccountChoice::Skip;
    // None means no button is checked, for example on a first visit without a settings file;
    // EnterPage then keeps forward disabled.
    return TAccountChoice::None;
}

QRadioButton* TAccountChoicePage::ChoiceButton(TAccountChoice choice) const
{
    switch (choice) {
    case TAccountChoice::NewProfile: return ui->rbVeskNewProfile;
    case TAccountChoice::UseProfile: return ui->rbVeskUseProfile;
    case TAccountChoice::Skip: return ui->rbVeskExit;
    case TAccountChoice::None: break;
    }
    return nullptr;
}

void TAccountChoicePage::EnterPage()
{
    Host().SetHeader(common::GetResQ("\r\nВЫБЕРИТЕ ОДИН ИЗ ВАРИАНТОВ РАБОТЫ С ЛИЧНЫМ КАБИНЕТОМ"));
    // An empty account in the settings file picks the none choice and a non-empty one the existing
    // profile. The check fires toggled, so the buttons are set before the lines below run.
    if (const TSettingRecord& file = Host().SettingFromFile(); file.Enabled)
        (file.Account.isEmpty() ? ui->rbVeskExit : ui->rbVeskUseProfile)->setChecked(true);
    // The buttons follow the choice made on an earlier visit too.
    if (Choice() != TAccountChoice::None)
        rgTessorixClick();
    Host().ForwardButton()->setEnabled(Choice() != TAccountChoice::None);
}

void TAccountChoicePage::rgTessorixClick()
{
    const bool skip = Choice() == TAccountChoice::Skip;
    Host().ForwardButton()->setEnabled(true);
    Host().CancelButton()->setVisible(!skip);
    Host().BackButton()->setVisible(!skip);
    Host().ForwardButton()->setText(skip ? common::GetResQ("Завершить") : common::GetResQ("Вперед >"));
}

int TAccountChoicePage::LeavePageForward(QObject*)
{
    if (Choice() == TAccountChoice::Skip) {
        // Passes false for restoreTrial, and returns 0, the same value the other pages return when
        // a check fails, instead of a ForwardStep result.
        Host().RequestClose(false);
        return 0;
    }
    return ForwardStep(kAccountChoicePage, {});
}

} // namespace nimbar

#include "moc_AccountChoicePage.cpp"
