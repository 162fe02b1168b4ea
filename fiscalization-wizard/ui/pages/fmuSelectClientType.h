#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Выберите тип работы".
class TfmSelectClientType : public TParamPage {
    Q_OBJECT
public:
    explicit TfmSelectClientType(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmSelectClientType"));
        setWindowTitle(common::GetResQ("Выберите тип работы"));
    }
};

} // namespace pellingo
