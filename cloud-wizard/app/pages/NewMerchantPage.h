#pragma once
// Page 10: the name of a new merchant point, at which the device is registered.
#include "WizardPage.h"

#include <memory>

namespace Ui {
class TNewMerchantPage;
}

class QLineEdit;

namespace nimbar {

class TNewMerchantPage : public TWizardPage {
    Q_OBJECT
public:
    explicit TNewMerchantPage(TWizardHost& host, QWidget* parent = nullptr);
    ~TNewMerchantPage() override;

    void EnterPage() override;
    int LeavePageForward(QObject* sender) override;

    // The name as typed.
    QString MerchantName() const;
    void SetMerchantName(const QString& name);
    QLineEdit* NameField() const;

private:
    std::unique_ptr<Ui::TNewMerchantPage> ui;
};

} // namespace nimbar
