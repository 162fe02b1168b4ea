#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Поиск устройств".
class TfmSearchDevice : public TParamPage {
    Q_OBJECT
public:
    explicit TfmSearchDevice(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmSearchDevice"));
        setWindowTitle(common::GetResQ("Поиск устройств"));
    }
};

} // namespace pellingo
