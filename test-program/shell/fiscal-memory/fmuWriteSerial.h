#pragma once
// "Программирование": the service centre's password, the serial number and the decimal point.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmWriteSerial;
}

namespace quorbin {

class TfmWriteSerial : public TPage {
    Q_OBJECT
public:
    explicit TfmWriteSerial(QWidget* parent = nullptr);
    ~TfmWriteSerial() override;

private:
    void SetSCPassword();
    void SetSerialNumber();
    void SetPointPosition();

    std::unique_ptr<Ui::TfmWriteSerial> FUi;
};

} // namespace quorbin
