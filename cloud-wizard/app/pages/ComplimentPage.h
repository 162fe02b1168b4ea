#pragma once
// Page 3: the device is connected; its token, which can be printed on the device.
#include "WizardPage.h"

#include <memory>

namespace Ui {
class TComplimentPage;
}

class QLineEdit;

namespace nimbar {

class TComplimentPage : public TWizardPage {
    Q_OBJECT
public:
    explicit TComplimentPage(TWizardHost& host, QWidget* parent = nullptr);
    ~TComplimentPage() override;

    void EnterPage() override;
    // Page 4 (no SD card) is skipped for a device with a card.
    int LeavePageForward(QObject* sender) override;
    void btnPrintTokenClick();

    QString ComplimentText() const;
    QLineEdit* TokenField() const;

private:
    std::unique_ptr<Ui::TComplimentPage> ui;
};

} // namespace nimbar
