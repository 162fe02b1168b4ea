#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Параметры подключения по TCP".
class TfmTCPParams : public TParamPage {
    Q_OBJECT
public:
    explicit TfmTCPParams(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmTCPParams"));
        setWindowTitle(common::GetResQ("Параметры подключения по TCP"));
    }
};

} // namespace pellingo
