#pragma once
// "Сохранить параметры ФР (Q7)": the device's parameters saved to a file for the chain.
#include "ParamPage.h"

class QComboBox;
class QLineEdit;

namespace pellingo {

class TfmKKTParamsQ7 : public TParamPage {
    Q_OBJECT
public:
    explicit TfmKKTParamsQ7(QWidget* parent = nullptr);
    void Next() override;

private:
    QLineEdit* edtFactoryCode;
    QLineEdit* edtAutomatNumber;
    QComboBox* cbbModelFN;
};

} // namespace pellingo
