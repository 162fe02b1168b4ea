#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Введите ИНН и РНМ ККТ".
class TfmINN : public TParamPage {
    Q_OBJECT
public:
    explicit TfmINN(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmINN"));
        setWindowTitle(common::GetResQ("Введите ИНН и РНМ ККТ"));
    }
};

} // namespace pellingo
