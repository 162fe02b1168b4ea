#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Проверка состояния".
class TFmCheckStatusBeforeCloseFN : public TParamPage {
    Q_OBJECT
public:
    explicit TFmCheckStatusBeforeCloseFN(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("FmCheckStatusBeforeCloseFN"));
        setWindowTitle(common::GetResQ("Проверка состояния"));
    }
};

} // namespace pellingo
