#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Выберите тип работы".
class TfmSelectWorkType : public TParamPage {
    Q_OBJECT
public:
    explicit TfmSelectWorkType(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmSelectWorkType"));
        setWindowTitle(common::GetResQ("Выберите тип работы"));
    }
};

} // namespace pellingo
