#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Сохранить параметры ФР (Q7)".
class TfmKKTParamsQ7 : public TParamPage {
    Q_OBJECT
public:
    explicit TfmKKTParamsQ7(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmKKTParamsQ7"));
        setWindowTitle(common::GetResQ("Сохранить параметры ФР (Q7)"));
    }
};

} // namespace pellingo
