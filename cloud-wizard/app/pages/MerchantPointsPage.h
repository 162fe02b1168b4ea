#pragma once
// Page 9: the account's merchant points; the device is registered at the one checked, or the user
// goes on to create a new one.
#include "WizardPage.h"

#include <memory>

namespace Ui {
class TMerchantPointsPage;
}

class QAbstractButton;

namespace nimbar {

class TRadioCheckList;

class TMerchantPointsPage : public TWizardPage {
    Q_OBJECT
public:
    explicit TMerchantPointsPage(TWizardHost& host, QWidget* parent = nullptr);
    ~TMerchantPointsPage() override;

    void EnterPage() override;
    // The add button moves on to page 10; forward registers the device at the checked point.
    int LeavePageForward(QObject* sender) override;

    bool HasCheckedPoint() const;
    QString CheckedPoint() const;
    void ClearList();
    TRadioCheckList& PointList() const;
    QAbstractButton* AddButton() const;

private:
    std::unique_ptr<Ui::TMerchantPointsPage> ui;
};

} // namespace nimbar
