/*
 * Page that prints the report on the current state of settlements when "Далее >" is pressed, then
 * points the wizard back to the home page.
 */
#include "fmuCalculationStateReport.h"

#include "DriverAccess.h"
#include "PageLook.h"
#include "WizardDriver.h"
#include "WizardPages.h"
#include "ui_fmuCalculationStateReport.h"
#include "untController.h"

#include <QtText.h>

namespace pellingo {

TfmCalculationStateReport::TfmCalculationStateReport(QWidget* parent)
    : TParamPage(parent), FUi(std::make_unique<Ui::TfmCalculationStateReport>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmCalculationStateReport"));
    setWindowTitle(common::GetResQ("Отчет о текущем состоянии расчетов"));
    QFont bold = FUi->lbl1->font();
    bold.setBold(true);
    // Only the first label of the designer form is made bold.
    FUi->lbl1->setFont(bold);
}

TfmCalculationStateReport::~TfmCalculationStateReport() = default;

// The connection stays open, as the report leaves it.
void TfmCalculationStateReport::Next()
{
    // The success message follows the check of the report's result. The window moves to the home
    // page only once Next returns without throwing.
    Controller().NextPageClass = HomePageClass();
    vontel::Vontel& drv = Driver();
    CheckResult(drv, drv.FNBuildCalculationStateReport());
    ShowMessage(this, common::GetResQ("Отчет успешно распечатан"));
}

} // namespace pellingo

#include "moc_fmuCalculationStateReport.cpp"
