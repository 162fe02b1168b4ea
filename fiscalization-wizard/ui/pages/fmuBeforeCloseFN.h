#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Закрытие архива ФН".
class TfmBeforeCloseFN : public TParamPage {
    Q_OBJECT
public:
    explicit TfmBeforeCloseFN(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmBeforeCloseFN"));
        setWindowTitle(common::GetResQ("Закрытие архива ФН"));
    }
};

} // namespace pellingo
