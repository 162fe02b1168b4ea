#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Завершение".
class TfmFinalMessage : public TParamPage {
    Q_OBJECT
public:
    explicit TfmFinalMessage(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmFinalMessage"));
        setWindowTitle(common::GetResQ("Завершение"));
    }
};

} // namespace pellingo
