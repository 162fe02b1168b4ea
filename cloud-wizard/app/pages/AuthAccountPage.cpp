/*
 * Asks for the login and password of the personal account. The form depends on the choice made on
 * the account choice page: a new profile asks for an e-mail address and the password twice; an
 * existing profile asks for a plain login. On entry the stored login is proposed and both password
 * fields are cleared. An enabled settings file then overrides the login and fills both password
 * fields. Leaving validates the input and passes it to the engine, then runs a registration or an
 * authorization with its merchant list under the gauge. The page steps forward only if that call
 * succeeds.
 */
#include "AuthAccountPage.h"

#include "AccountChoicePage.h"
#include "AccountSteps.h"
#include "LoginStore.h"
#include "MerchantPointsPage.h"
#include "Navigation.h"
#include "WizardHost.h"
#include "ui_AuthAccountPage.h"

#include "Nimbar.h"

#include "QtText.h"

#include <QPushButton>

namespace nimbar {

namespace {
// The gauge's span of a registration, and of an authorization with its list.
constexpr int kRegisterProgress = 25000;
constexpr int kAuthorizeProgress = 50000;
} // namespace

TAuthAccountPage::TAuthAccountPage(TWizardHost& host, QWidget* parent)
    : TWizardPage(host, parent), ui(std::make_unique<Ui::TAuthAccountPage>())
{
    ui->setupUi(this);
}

TAuthAccountPage::~TAuthAccountPage() = default;

QString TAuthAccountPage::Login() const
{
    return ui->edtLogin->text();
}

QLineEdit* TAuthAccountPage::LoginField() const
{
    return ui->edtLogin;
}

QLineEdit* TAuthAccountPage::PasswordField() const
{
    return ui->edtPassword;
}

QLineEdit* TAuthAccountPage::RepeatedPasswordField() const
{
    return ui->edtPassword2;
}

QLabel* TAuthAccountPage::LoginLabel() const
{
    return ui->lblLoginOrPass;
}

void TAuthAccountPage::EnterPage()
{
    using common::GetResQ;
    TWizardHost& host = Host();
    host.ForwardButton()->setEnabled(true);
    // fRepeatPassword records this choice, so ValidateCredentials compares the second field only
    // for a new account.
    const bool newAccount = host.PageAs<TAccountChoicePage>(kAccountChoicePage).Choice() == TAccountChoice::NewProfile;
    fRepeatPassword = newAccount;
    if (newAccount) {
        host.SetHeader(GetResQ("\r\nСОЗДАНИЕ ЛИЧНОГО КАБИНЕТА"));
        ui->lblLoginOrPass->setText(GetResQ("Введите адрес эл.почты: "));
        ui->edtLogin->setText(ReadRegistryValue(kNewAccountLoginValue));
        // The merchant point list left from an earlier authorization is emptied on the way to a
        // new account.
        host.PageAs<TMerchantPointsPage>(kMerchantPointsPage).ClearList();
    } else {
        host.SetHeader(GetResQ("\r\nАВТОРИЗАЦИЯ В ЛИЧНОМ КАБИНЕТЕ"));
        ui->lblLoginOrPass->setText(GetResQ("Введите логин: "));
        ui->edtLogin->setText(ReadRegistryValue(kAccountLoginValue));
    }
    ui->lblPass2->setVisible(fRepeatPassword);
    ui->edtPassword2->setVisible(fRepeatPassword);
    // Clearing both fields here keeps a password typed on an earlier visit from reappearing. The
    // settings file below fills both with the same text, so the repeat check passes.
    ui->edtPassword->clear();
    ui->edtPassword2->clear();
    if (const TSettingRecord& file = host.SettingFromFile(); file.Enabled) {
        ui->edtLogin->setText(file.Account);
        ui->edtPassword->setText(file.Password);
        ui->edtPassword2->setText(file.Password);
    }
    tsAuthAccountShow();
}

void TAuthAccountPage::showEvent(QShowEvent* event)
{
    TWizardPage::showEvent(event);
    // The focus rule also runs on each show, not only in EnterPage.
    tsAuthAccountShow();
}

void TAuthAccountPage::tsAuthAccountShow()
{
    (ui->edtLogin->text().isEmpty() ? ui->edtLogin : ui->edtPassword)->setFocus();
}

bool TAuthAccountPage::ValidateCredentials(bool newAccount)
{
    using common::GetResQ;
    // Both password fields are trimmed before comparing, so " abc" and "abc " count as equal.
    const QString password = ui->edtPassword->text().trimmed();
    const QString login = ui->edtLogin->text().trimmed();
    QString problem;
    // Only the first problem is shown, in this order. For example, an empty password together with
    // a bad address reports only the missing password.
    if (password.isEmpty())
        problem = GetResQ("Пароль не введен!");
    else if (newAccount && !IsEmailValid(login))
        problem = GetResQ("Некорректный адрес электронной почты!");
    else if (fRepeatPassword && password != ui->edtPassword2->text().trimmed())
        problem = GetResQ("Пароли не совпадают!");
    if (!problem.isEmpty()) {
        Host().ShowMessage(problem, QMessageBox::Warning);
        return false;
    }
    // The trimmed password and login reach the engine only after every check has passed.
    Host().Engine().setQor_Password(password);
    Host().Engine().setQor_Email(login);
    return true;
}

int TAuthAccountPage::LeavePageForward(QObject*)
{
    TWizardHost& host = Host();
    TStepFacts facts;
    facts.newAccount = host.PageAs<TAccountChoicePage>(kAccountChoicePage).Choice() == TAccountChoice::NewProfile;
    if (!ValidateCredentials(facts.newAccount))
        return 0;
    // The gauge spans 25000 units for a registration and 50000 for an authorization with its list.
    const bool ok = facts.newAccount
                        ? WithCloudProgress(host, kRegisterProgress, [&host] { return RegisterProfile(host); })
                        : WithCloudProgress(host, kAuthorizeProgress, [&host] { return AuthorizeAndListMerchants(host); });
    // The facts carry the new-account choice into ForwardStep. A failed cloud call returns 0, as a
    // failed check does.
    return ok ? ForwardStep(kAuthAccountPage, facts) : 0;
}

} // namespace nimbar

#include "moc_AuthAccountPage.cpp"
