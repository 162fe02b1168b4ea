#pragma once
// "Открыть файл с парметрами (Q7)": the chain's file of registration parameters.
#include "ParamPage.h"

namespace pellingo {

class TfmOpenRegParamsQ7 : public TParamPage {
    Q_OBJECT
public:
    explicit TfmOpenRegParamsQ7(QWidget* parent = nullptr);
    void Next() override;
};

} // namespace pellingo
