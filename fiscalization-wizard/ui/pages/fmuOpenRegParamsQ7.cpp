#include "fmuOpenRegParamsQ7.h"

#include "DriverAccess.h"
#include "PageLook.h"
#include "Q7File.h"
#include "RegDataInput.h"
#include "VontelText.h"
#include "WizardDriver.h"
#include "fmuRegParamsQ7.h"
#include "untController.h"

#include <QtText.h>

#include <QLabel>
#include <QVBoxLayout>

namespace pellingo {

TfmOpenRegParamsQ7::TfmOpenRegParamsQ7(QWidget* parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmOpenRegParamsQ7"));
    setWindowTitle(common::GetResQ("Открыть файл с парметрами (Q7)"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(24, 24, 24, 24);
    box->addWidget(new QLabel(common::GetResQ("Нажмите \"Далее\", чтобы выбрать файл с параметрами регистрации"), this));
    box->addStretch();
}

void TfmOpenRegParamsQ7::Next()
{
    const QString fileName = OpenTextFileName(this, windowTitle());
    if (fileName.isEmpty()) return;
    // Read into a copy: a file refused below leaves the registration parameters as they were.
    TRegParams p = Controller().RegParams;
    LoadQ7RegParams(p, fileName);
    vontel::Vontel& drv = Driver();
    {
        DisconnectAtEnd disconnect(drv);
        CheckResult(drv, drv.FNGetSerial());
        p.FNSerial = FromVontel(drv.SerialNumber());
        CheckResult(drv, drv.ReadSerialNumber());
        p.KKTSerial = FromVontel(drv.SerialNumber());
    }
    // The registration cannot be undone: the chain's numbers get the checks of the manual route.
    CheckRegistrationNumbers(p.INN, p.RNM, [&p] { return p.KKTSerial; });
    p.WorkModeEx = Q7WorkModeEx(p);
    Controller().RegParams = p;
    Controller().NextPageClass = &TfmRegParamsQ7::staticMetaObject;
}

} // namespace pellingo

#include "moc_fmuOpenRegParamsQ7.cpp"
