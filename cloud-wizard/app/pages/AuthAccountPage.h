#pragma once
// Page 8: the login and password of a new personal account (the login is an e-mail address, the
// password typed twice) or of an existing one. Leaving it registers the profile, or authorizes and
// fetches the account's merchant points. The password goes to the cloud client only.
#include "WizardPage.h"

#include <memory>

namespace Ui {
class TAuthAccountPage;
}

class QLabel;
class QLineEdit;

namespace nimbar {

class TAuthAccountPage : public TWizardPage {
    Q_OBJECT
public:
    explicit TAuthAccountPage(TWizardHost& host, QWidget* parent = nullptr);
    ~TAuthAccountPage() override;

    void EnterPage() override;
    int LeavePageForward(QObject* sender) override;

    QString Login() const;
    QLineEdit* LoginField() const;
    QLineEdit* PasswordField() const;
    QLineEdit* RepeatedPasswordField() const;
    QLabel* LoginLabel() const;
    bool AsksRepeatedPassword() const { return fRepeatPassword; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The focus goes to the password when a login is proposed.
    void tsAuthAccountShow();
    bool ValidateCredentials(bool newAccount);

    std::unique_ptr<Ui::TAuthAccountPage> ui;
    bool fRepeatPassword = false;
};

} // namespace nimbar
