#pragma once
// "Прошивка": a firmware update run by the driver, its status polled every 300 ms until it is no
// longer 1 (running).
#include "Page.h"

#include <QTimer>

#include <memory>

namespace Ui {
class TfmFirmwareUpdate;
}

namespace quorbin {

class TPageLoop;

class TfmFirmwareUpdate : public TPage {
    Q_OBJECT
public:
    explicit TfmFirmwareUpdate(QWidget* parent = nullptr);
    ~TfmFirmwareUpdate() override;

    // One poll of the status; the timer stops at a status other than 1.
    void PollStatus();

private:
    void SelectFile();
    void StartUpdate();

    QTimer* FTimer = nullptr;
    std::unique_ptr<Ui::TfmFirmwareUpdate> FUi;
};

} // namespace quorbin
