#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Подключите устройство".
class TfmConnectDevice : public TParamPage {
    Q_OBJECT
public:
    explicit TfmConnectDevice(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmConnectDevice"));
        setWindowTitle(common::GetResQ("Подключите устройство"));
    }
};

} // namespace pellingo
