#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Проверка связи по RNDIS".
class TfmCheckRNDIS : public TParamPage {
    Q_OBJECT
public:
    explicit TfmCheckRNDIS(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmCheckRNDIS"));
        setWindowTitle(common::GetResQ("Проверка связи по RNDIS"));
    }
};

} // namespace pellingo
