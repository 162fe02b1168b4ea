#pragma once
// Page 5: the finance server (Quil): on or off, goods hidden, the sending period.
#include "WizardPage.h"

#include <memory>

namespace Ui {
class TFinanceServerPage;
}

class QCheckBox;
class QSpinBox;

namespace nimbar {

class TFinanceServerPage : public TWizardPage {
    Q_OBJECT
public:
    explicit TFinanceServerPage(TWizardHost& host, QWidget* parent = nullptr);
    ~TFinanceServerPage() override;

    // Resets the controls to the defaults, or to the settings file's values.
    void EnterPage() override;

    QCheckBox* QuilEnabledBox() const;
    QCheckBox* HideGoodsBox() const;
    QSpinBox* QuilTimeoutField() const;

private:
    // Hiding goods and the period are choices only while the server is on.
    void chkEnableQuilServClick();

    std::unique_ptr<Ui::TFinanceServerPage> ui;
};

} // namespace nimbar
