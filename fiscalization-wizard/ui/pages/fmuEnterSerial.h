#pragma once
// "Введите заводской номер": a device without a serial number gets one, typed or scanned (a
// scanned code holds the number as its third ";"-separated item, taken on Enter).
#include "ParamPage.h"

class QLabel;
class QLineEdit;

namespace pellingo {

class TfmEnterSerial : public TParamPage {
    Q_OBJECT
public:
    explicit TfmEnterSerial(QWidget* parent = nullptr);

    void FormShow() override;
    void Next() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the device has a serial number (ReadSerialNumber must succeed); disconnects.
    bool SerialNumberEntered();

    QLineEdit* edtSerial;
    QLabel* lblSerialEntered;
    bool FEntered = false;
};

} // namespace pellingo
