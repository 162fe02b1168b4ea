#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Введите заводской номер".
class TfmEnterSerial : public TParamPage {
    Q_OBJECT
public:
    explicit TfmEnterSerial(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmEnterSerial"));
        setWindowTitle(common::GetResQ("Введите заводской номер"));
    }
};

} // namespace pellingo
