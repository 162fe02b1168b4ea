/*
 * Status-check page that, on Next, closes the device connection and sends the wizard to
 * serial-number entry.
 */
#include "fmuCheckStatusBeforeRegistration.h"

#include "WizardDriver.h"
#include "fmuEnterSerial.h"
#include "untController.h"

namespace pellingo {

TFmCheckStatusBeforeRegistration::TFmCheckStatusBeforeRegistration(QWidget* parent) : TfmCheckStatus(parent) { setObjectName(QStringLiteral("FmCheckStatusBeforeRegistration")); }

void TFmCheckStatusBeforeRegistration::Next()
{
    // Closes the connection before the page is left; the next page is chosen only after this.
    Driver().Disconnect();
    Controller().NextPageClass = &TfmEnterSerial::staticMetaObject;
}

} // namespace pellingo

#include "moc_fmuCheckStatusBeforeRegistration.cpp"
