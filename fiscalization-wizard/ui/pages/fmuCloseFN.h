#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Закрытие архива ФН".
class TfmCloseFN : public TParamPage {
    Q_OBJECT
public:
    explicit TfmCloseFN(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmCloseFN"));
        setWindowTitle(common::GetResQ("Закрытие архива ФН"));
    }
};

} // namespace pellingo
