#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Версия ФФД".
class TfmFFD : public TParamPage {
    Q_OBJECT
public:
    explicit TfmFFD(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmFFD"));
        setWindowTitle(common::GetResQ("Версия ФФД"));
    }
};

} // namespace pellingo
