#pragma once
// "Подключите устройство": makes the wizard's driver object (once per run) and checks that the
// driver is recent enough; each later visit repeats the version check.
#include "ParamPage.h"

#include <memory>

namespace Ui {
class TfmConnectDevice;
}

namespace pellingo {

class TfmConnectDevice : public TParamPage {
    Q_OBJECT
public:
    // The lowest driver version the wizard works with.
    static constexpr std::uint32_t kMinVersion[4] = {4, 13, 0, 594};

    explicit TfmConnectDevice(QWidget* parent = nullptr);
    ~TfmConnectDevice() override;

    void FormShow() override;
    void Next() override;
    bool NextAfterFailedShow() const override { return false; }

private:
    std::unique_ptr<Ui::TfmConnectDevice> FUi;
};

} // namespace pellingo
