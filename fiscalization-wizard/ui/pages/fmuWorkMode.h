#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Тип налогообложения и режим работы ККТ".
class TfmWorkMode : public TParamPage {
    Q_OBJECT
public:
    explicit TfmWorkMode(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmWorkMode"));
        setWindowTitle(common::GetResQ("Тип налогообложения и режим работы ККТ"));
    }
};

} // namespace pellingo
