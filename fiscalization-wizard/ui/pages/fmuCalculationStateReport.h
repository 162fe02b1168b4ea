#pragma once
// "Отчет о текущем состоянии расчетов": prints the report on "Далее" and goes back to the work types.
#include "ParamPage.h"

#include <memory>

namespace Ui {
class TfmCalculationStateReport;
}

namespace pellingo {

class TfmCalculationStateReport : public TParamPage {
    Q_OBJECT
public:
    explicit TfmCalculationStateReport(QWidget* parent = nullptr);
    ~TfmCalculationStateReport() override;
    void Next() override;

private:
    std::unique_ptr<Ui::TfmCalculationStateReport> FUi;
};

} // namespace pellingo
