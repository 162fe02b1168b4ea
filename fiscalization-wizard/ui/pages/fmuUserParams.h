#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Настройки места установки ККТ".
class TfmUserParams : public TParamPage {
    Q_OBJECT
public:
    explicit TfmUserParams(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmUserParams"));
        setWindowTitle(common::GetResQ("Настройки места установки ККТ"));
    }
};

} // namespace pellingo
