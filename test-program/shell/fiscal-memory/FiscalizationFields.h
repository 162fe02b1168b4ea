#pragma once
// The fields that "НИ" and "Беларусь" share for fiscalization and its parameters, and the runs of
// their buttons.
#include "untDriver.h"

class QLineEdit;
class QSpinBox;
class QWidget;

namespace quorbin {

struct TFiscalizationFields {
    QLineEdit* NewPasswordTI;
    QLineEdit* RNM;
    QLineEdit* INN;
    QSpinBox* RegistrationNumber;
    QLineEdit* FreeRegistration;
    QLineEdit* SessionNumber;
    QLineEdit* Date;
};

// The method that fiscalizes: Fiscalization or FiscalizationWithLongRNM.
using TFiscalizeMethod = vontel::Integer (TDriver::*)();

// The warning under the tax-password lock, on "НИ" also ConfirmNI, then the inputs and the method.
// On success the registration number, the fiscalizations left, the session and the date are
// shown; on failure the last three are cleared.
void RunFiscalization(TDriver& drv, QWidget* page, const TFiscalizationFields& f, TFiscalizeMethod method, bool askNI);
// RegistrationNumber from its spin edit, GetFiscalizationParameters, then the password, RNM, INN,
// session and date; on failure the date and session are cleared.
void ReadFiscalizationParameters(TDriver& drv, const TFiscalizationFields& f);

} // namespace quorbin
