#pragma once
#include "ParamPage.h"

#include <QtText.h>

namespace pellingo {

// "Отчет о текущем состоянии расчетов".
class TfmCalculationStateReport : public TParamPage {
    Q_OBJECT
public:
    explicit TfmCalculationStateReport(QWidget* parent = nullptr) : TParamPage(parent)
    {
        setObjectName(QStringLiteral("fmCalculationStateReport"));
        setWindowTitle(common::GetResQ("Отчет о текущем состоянии расчетов"));
    }
};

} // namespace pellingo
