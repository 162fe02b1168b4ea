#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Настройки подключения WiFi".
class TfmWiFiParams : public TParamPage {
    Q_OBJECT
public:
    explicit TfmWiFiParams(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmWiFiParams"));
        setWindowTitle(common::GetResQ("Настройки подключения WiFi"));
    }
};

} // namespace pellingo
