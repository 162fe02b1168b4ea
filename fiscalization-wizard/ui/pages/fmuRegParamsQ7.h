#pragma once
// "Параметры регистрации (Q7)": the values the chain's file does not hold.
#include "ParamPage.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace pellingo {

class TfmRegParamsQ7 : public TParamPage {
    Q_OBJECT
public:
    explicit TfmRegParamsQ7(QWidget* parent = nullptr);
    void FormShow() override;
    void Next() override;

private:
    QLineEdit* edtCashierName;
    QLineEdit* edtCashierPosition;
    QLineEdit* edtCashierINN;
    QLineEdit* edtFNSSite;
    QLineEdit* edtSenderEmail;
    QComboBox* cbbFFD;
    QLabel* lblReasonCode;
    QComboBox* cbbReasonCode;
};

} // namespace pellingo
