#pragma once
// "Выберите тип работы": the hub of the wizard. The work type chosen sets the route through the
// other pages; showing the page starts every work type from cleared registration parameters.
#include "ParamPage.h"

#include <memory>

namespace Ui {
class TfmSelectWorkType;
}

namespace pellingo {

class TListChoice;

class TfmSelectWorkType : public TParamPage {
    Q_OBJECT
public:
    // The work types in list order.
    enum WorkType { NewRegistration, ReRegistration, ReRegistrationNewFN, CalculationReport, CloseFN, OFDSetup };

    explicit TfmSelectWorkType(QWidget* parent = nullptr);
    ~TfmSelectWorkType() override;

    void FormShow() override;
    void Next() override;

    // The page that follows a work type, in Q7 mode or not.
    static TParamPageClass NextPageOf(WorkType type, bool q7Mode);

private:
    std::unique_ptr<Ui::TfmSelectWorkType> FUi;
    TListChoice* FChoice;
};

} // namespace pellingo
