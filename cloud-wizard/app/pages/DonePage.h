#pragma once
// Page 11: the device is connected and registered; its serial number, and the service's site.
#include "WizardPage.h"

#include <memory>

namespace Ui {
class TDonePage;
}

class QLineEdit;

namespace nimbar {

class TDonePage : public TWizardPage {
    Q_OBJECT
public:
    explicit TDonePage(TWizardHost& host, QWidget* parent = nullptr);
    ~TDonePage() override;

    void EnterPage() override;
    QLineEdit* SerialNumberField() const;

private:
    std::unique_ptr<Ui::TDonePage> ui;
};

} // namespace nimbar
