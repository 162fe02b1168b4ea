/*
 * Status-check page that, on Next, closes the device connection and sends the wizard to the
 * client-type selection.
 */
#include "fmuCheckStatusBeforeReRegistration.h"

#include "WizardDriver.h"
#include "fmuSelectClientType.h"
#include "untController.h"

namespace pellingo {

TFmCheckStatusBeforeReRegistration::TFmCheckStatusBeforeReRegistration(QWidget* parent) : TfmCheckStatus(parent) { setObjectName(QStringLiteral("FmCheckStatusBeforeReRegistration")); }

void TFmCheckStatusBeforeReRegistration::Next()
{
    // Closes the connection before the page is left; the next page is chosen only after this.
    Driver().Disconnect();
    Controller().NextPageClass = &TfmSelectClientType::staticMetaObject;
}

} // namespace pellingo

#include "moc_fmuCheckStatusBeforeReRegistration.cpp"
