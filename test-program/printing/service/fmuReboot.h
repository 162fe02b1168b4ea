/*
 * Declares the reboot page: it has no handlers of its own, only the generated form it owns through
 * FUi.
 */
#pragma once
// "Перезагрузка": the register rebooted.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmReboot;
}

namespace quorbin {

class TPageLoop;

class TfmReboot : public TPage {
    Q_OBJECT
public:
    explicit TfmReboot(QWidget* parent = nullptr);
    ~TfmReboot() override;

private:

    std::unique_ptr<Ui::TfmReboot> FUi;
};

} // namespace quorbin
