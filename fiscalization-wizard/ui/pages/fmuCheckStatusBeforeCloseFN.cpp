/*
 * Status check before closing the archive. It keeps TfmCheckStatus's gate, and "Далее >" leads to
 * the cashier page.
 */
#include "fmuCheckStatusBeforeCloseFN.h"

#include "WizardDriver.h"
#include "fmuBeforeCloseFN.h"
#include "untController.h"

namespace pellingo {

TFmCheckStatusBeforeCloseFN::TFmCheckStatusBeforeCloseFN(QWidget* parent) : TfmCheckStatus(parent) { setObjectName(QStringLiteral("FmCheckStatusBeforeCloseFN")); }

void TFmCheckStatusBeforeCloseFN::Next()
{
    // UpdateState keeps the connection open while messages wait, which is the case a Skip arrives
    // from.
    Driver().Disconnect();
    Controller().NextPageClass = &TfmBeforeCloseFN::staticMetaObject;
}

} // namespace pellingo

#include "moc_fmuCheckStatusBeforeCloseFN.cpp"
