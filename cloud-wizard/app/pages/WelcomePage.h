#pragma once
// Page 0: the welcome, what the wizard does and what the user prepares.
#include "WizardPage.h"

#include <memory>

namespace Ui {
class TWelcomePage;
}

namespace nimbar {

class TWelcomePage : public TWizardPage {
    Q_OBJECT
public:
    explicit TWelcomePage(TWizardHost& host, QWidget* parent = nullptr);
    ~TWelcomePage() override;

    void EnterPage() override;
    // A new visit to the search page searches again.
    int LeavePageForward(QObject* sender) override;

private:
    std::unique_ptr<Ui::TWelcomePage> ui;
};

} // namespace nimbar
