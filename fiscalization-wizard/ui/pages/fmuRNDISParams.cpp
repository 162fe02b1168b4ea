/*
 * Reads the device's wired network settings into the address edits and the TCP port field. Next
 * writes the edited values back as RNDIS settings, keeps the static IP and port on the controller
 * for the check page that follows, and asks for a device reboot.
 */
#include "fmuRNDISParams.h"

#include "AddressEdits.h"
#include "DriverAccess.h"
#include "NetworkSettings.h"
#include "PageLook.h"
#include "WizardDriver.h"
#include "WizardUtils.h"
#include "fmuCheckRNDIS.h"
#include "ui_fmuRNDISParams.h"
#include "untController.h"

#include <QtText.h>

namespace pellingo {

TfmRNDISParams::TfmRNDISParams(QWidget* parent) : TParamPage(parent), FUi(std::make_unique<Ui::TfmRNDISParams>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmRNDISParams"));
    setWindowTitle(common::GetResQ("Настройки подключения RNDIS"));
    DigitsOnly(FUi->edtTCPPort);
}

TfmRNDISParams::~TfmRNDISParams() = default;

void TfmRNDISParams::FormShow()
{
    vontel::Vontel& drv = Driver();
    DisconnectAtEnd disconnect(drv);
    const WiredSettings s = ReadWiredSettings(drv);
    AddressEditsOf(*FUi).Show(s);
    FUi->edtTCPPort->setText(QString::number(s.TCPPort));
    FUi->ipStatic->setFocus();
}

void TfmRNDISParams::Next()
{
    WiredSettings s;
    AddressEditsOf(*FUi).Take(s);
    // The port text becomes the one number that is both written to the device and kept on the
    // controller.
    s.TCPPort = StrToInt(FUi->edtTCPPort->text());
    vontel::Vontel& drv = Driver();
    {
        // The inner block limits the guard to the write, so it ends before the controller is
        // updated and the reboot prompt appears.
        DisconnectAtEnd disconnect(drv);
        WriteRNDISSettings(drv, s);
    }
    Controller().IP = FUi->ipStatic->Text();
    Controller().TCPPort = s.TCPPort;
    Controller().NextPageClass = &TfmCheckRNDIS::staticMetaObject;
    ShowMessage(this, common::GetResQ("Настройки RNDIS успешно записаны.") + QLatin1Char('\n') +
                          common::GetResQ("Перезагрузите устройство и нажмите \"ОК\""));
}

} // namespace pellingo

#include "moc_fmuRNDISParams.cpp"
