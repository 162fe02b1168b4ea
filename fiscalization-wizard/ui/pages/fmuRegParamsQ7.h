#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Параметры регистрации (Q7)".
class TfmRegParamsQ7 : public TParamPage {
    Q_OBJECT
public:
    explicit TfmRegParamsQ7(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmRegParamsQ7"));
        setWindowTitle(common::GetResQ("Параметры регистрации (Q7)"));
    }
};

} // namespace pellingo
