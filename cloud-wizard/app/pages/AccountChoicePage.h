#pragma once
// Page 7: a new personal account, an existing one, or none (the wizard ends here).
#include "WizardPage.h"

#include <memory>

namespace Ui {
class TAccountChoicePage;
}

class QRadioButton;

namespace nimbar {

enum class TAccountChoice { None, NewProfile, UseProfile, Skip };

class TAccountChoicePage : public TWizardPage {
    Q_OBJECT
public:
    explicit TAccountChoicePage(TWizardHost& host, QWidget* parent = nullptr);
    ~TAccountChoicePage() override;

    void EnterPage() override;
    // The skip choice ends the wizard without registering the device.
    int LeavePageForward(QObject* sender) override;

    TAccountChoice Choice() const;
    QRadioButton* ChoiceButton(TAccountChoice choice) const;

private:
    void rgTessorixClick();

    std::unique_ptr<Ui::TAccountChoicePage> ui;
};

} // namespace nimbar
