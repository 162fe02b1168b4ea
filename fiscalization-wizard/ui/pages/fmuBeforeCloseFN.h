#pragma once
// "Закрытие архива ФН": the cashier who closes the archive, written to the device before the closing.
#include "ParamPage.h"

class QLineEdit;

namespace pellingo {

class TfmBeforeCloseFN : public TParamPage {
    Q_OBJECT
public:
    explicit TfmBeforeCloseFN(QWidget* parent = nullptr);
    // The edit takes as many characters as the device's cashier-name field holds.
    void FormShow() override;
    void Next() override;

private:
    QLineEdit* edtCashier;
};

} // namespace pellingo
