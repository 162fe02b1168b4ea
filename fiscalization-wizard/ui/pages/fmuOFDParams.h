#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Настройки ОФД".
class TfmOFDParams : public TParamPage {
    Q_OBJECT
public:
    explicit TfmOFDParams(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmOFDParams"));
        setWindowTitle(common::GetResQ("Настройки ОФД"));
    }
};

} // namespace pellingo
