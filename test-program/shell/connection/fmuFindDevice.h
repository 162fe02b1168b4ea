#pragma once
// "Поиск устройства": the driver's search for the register, and where it was found.
#include "Page.h"

#include <QStringList>

#include <memory>

namespace Ui {
class TfmFindDevice;
}

namespace quorbin {

// The memo after FindDevice returned code: not found, or found with its port and speed.
QStringList FindDeviceReport(int code, int comNumber, int baudRate);

class TfmFindDevice : public TPage {
    Q_OBJECT
public:
    explicit TfmFindDevice(QWidget* parent = nullptr);
    ~TfmFindDevice() override;

private:
    void Find();

    std::unique_ptr<Ui::TfmFindDevice> FUi;
};

} // namespace quorbin
