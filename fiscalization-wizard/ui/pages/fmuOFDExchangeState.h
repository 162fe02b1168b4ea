#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Проверка отправки данных в ОФД".
class TfmOFDExchangeState : public TParamPage {
    Q_OBJECT
public:
    explicit TfmOFDExchangeState(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmOFDExchangeState"));
        setWindowTitle(common::GetResQ("Проверка отправки данных в ОФД"));
    }
};

} // namespace pellingo
