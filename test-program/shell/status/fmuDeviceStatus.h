#pragma once
// "Запросы": the long and short status, device and model parameters, error descriptions, driver
// version, serial number, printer reset and the driver's table dialog, as text reports.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmDeviceStatus;
}

namespace quorbin {

class TfmDeviceStatus : public TPage {
    Q_OBJECT
public:
    explicit TfmDeviceStatus(QWidget* parent = nullptr);
    ~TfmDeviceStatus() override;

private:
    void EcrStatus();
    void ShortEcrStatus();
    void DeviceMetrics();
    void GetModelParams();
    void ErrorList();
    void DriverVersion();
    void Serial();
    void ResetPrinter();
    void Tables();

    std::unique_ptr<Ui::TfmDeviceStatus> FUi;
};

} // namespace quorbin
