#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Открыть файл с парметрами (Q7)".
class TfmOpenRegParamsQ7 : public TParamPage {
    Q_OBJECT
public:
    explicit TfmOpenRegParamsQ7(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmOpenRegParamsQ7"));
        setWindowTitle(common::GetResQ("Открыть файл с парметрами (Q7)"));
    }
};

} // namespace pellingo
