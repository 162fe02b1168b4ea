#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Проверка состояния".
class TFmCheckStatusBeforeReRegistration : public TParamPage {
    Q_OBJECT
public:
    explicit TFmCheckStatusBeforeReRegistration(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("FmCheckStatusBeforeReRegistration"));
        setWindowTitle(common::GetResQ("Проверка состояния"));
    }
};

} // namespace pellingo
