#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Регистрация ККТ".
class TfmFiscalizationBefore : public TParamPage {
    Q_OBJECT
public:
    explicit TfmFiscalizationBefore(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmFiscalizationBefore"));
        setWindowTitle(common::GetResQ("Регистрация ККТ"));
    }
};

} // namespace pellingo
