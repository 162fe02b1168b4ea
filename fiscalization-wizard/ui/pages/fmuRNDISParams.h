#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Настройки подключения RNDIS".
class TfmRNDISParams : public TParamPage {
    Q_OBJECT
public:
    explicit TfmRNDISParams(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmRNDISParams"));
        setWindowTitle(common::GetResQ("Настройки подключения RNDIS"));
    }
};

} // namespace pellingo
