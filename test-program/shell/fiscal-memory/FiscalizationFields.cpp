/*
 * Moves fiscalization data between a page's TFiscalizationFields widgets and the driver.
 * RunFiscalization asks the confirmations, sets the inputs, calls the chosen TDriver method
 * through a member pointer, and shows the results or clears them. ReadFiscalizationParameters
 * selects a registration by number and fills the fields from what the register returns.
 */
#include "FiscalizationFields.h"

#include "DateText.h"
#include "DeviceStatusReports.h"
#include "Fiscalization.h"
#include "untUtil.h"

#include <QLineEdit>
#include <QSpinBox>

namespace quorbin {


void RunFiscalization(TDriver& drv, QWidget* page, const TFiscalizationFields& f, TFiscalizeMethod method, bool askNI)
{
    if (!ConfirmFiscalization(drv, page)) return;
    // Any "No" returns before an input is set or the method is called.
    if (askNI && !ConfirmNI(drv, page, true)) return;
    SetFiscalizationInputs(drv, f.NewPasswordTI->text(), f.RNM->text(), f.INN->text());
    // The method returns a result code. Nonzero clears the output fields so earlier values are not
    // taken for this run's result, while the registration number spin box keeps its value.
    if ((drv.*method)() != 0) {
        f.FreeRegistration->clear();
        f.SessionNumber->clear();
        f.Date->clear();
        return;
    }
    f.RegistrationNumber->setValue(drv.RegistrationNumber());
    f.FreeRegistration->setText(QString::number(drv.FreeRegistration()));
    f.SessionNumber->setText(QString::number(drv.SessionNumber()));
    f.Date->setText(DateToText(drv.Date()));
}

void ReadFiscalizationParameters(TDriver& drv, const TFiscalizationFields& f)
{
    // The spin box's number selects which registration GetFiscalizationParameters reads.
    drv.setRegistrationNumber(f.RegistrationNumber->value());
    if (drv.GetFiscalizationParameters() != 0) {
        f.Date->clear();
        f.SessionNumber->clear();
        return;
    }
    f.NewPasswordTI->setText(QString::number(drv.NewPasswordTI()));
    // RNM and INN come back as UTF-16 text, so they are converted to UTF-8 for GetRNM and GetINN
    // before display.
    f.RNM->setText(QString::fromStdString(common::GetRNM(vontel::ToUtf8(drv.RNM()))));
    f.INN->setText(QString::fromStdString(common::GetINN(vontel::ToUtf8(drv.INN()))));
    f.SessionNumber->setText(QString::number(drv.SessionNumber()));
    f.Date->setText(DateToText(drv.Date()));
}

} // namespace quorbin
