#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Проверка состояния".
class TFmCheckStatusBeforeRegistration : public TParamPage {
    Q_OBJECT
public:
    explicit TFmCheckStatusBeforeRegistration(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("FmCheckStatusBeforeRegistration"));
        setWindowTitle(common::GetResQ("Проверка состояния"));
    }
};

} // namespace pellingo
