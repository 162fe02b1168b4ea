#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Выберите тип подключения к ОФД".
class TfmSelectNetType : public TParamPage {
    Q_OBJECT
public:
    explicit TfmSelectNetType(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmSelectNetType"));
        setWindowTitle(common::GetResQ("Выберите тип подключения к ОФД"));
    }
};

} // namespace pellingo
