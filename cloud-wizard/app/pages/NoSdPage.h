#pragma once
// Page 4: what a device without an SD card cannot do.
#include "WizardPage.h"

#include <memory>

namespace Ui {
class TNoSdPage;
}

namespace nimbar {

class TNoSdPage : public TWizardPage {
    Q_OBJECT
public:
    explicit TNoSdPage(TWizardHost& host, QWidget* parent = nullptr);
    ~TNoSdPage() override;

    void EnterPage() override;

private:
    std::unique_ptr<Ui::TNoSdPage> ui;
};

} // namespace nimbar
