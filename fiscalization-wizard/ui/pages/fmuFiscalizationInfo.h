#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Печать чека о фискализации".
class TfmFiscalizationInfo : public TParamPage {
    Q_OBJECT
public:
    explicit TfmFiscalizationInfo(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmFiscalizationInfo"));
        setWindowTitle(common::GetResQ("Печать чека о фискализации"));
    }
};

} // namespace pellingo
