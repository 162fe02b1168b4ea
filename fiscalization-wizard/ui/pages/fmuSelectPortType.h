#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Выберите тип подключения к ККТ".
class TfmSelectPortType : public TParamPage {
    Q_OBJECT
public:
    explicit TfmSelectPortType(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmSelectPortType"));
        setWindowTitle(common::GetResQ("Выберите тип подключения к ККТ"));
    }
};

} // namespace pellingo
