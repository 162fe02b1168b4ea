/*
 * Edits the device's wired network settings. FormShow reads the current settings into the form.
 * Next writes them to the device and records DHCP (and, for a static setup, the IP and port) in
 * the controller for the Ethernet check page that follows. The address edits are disabled while
 * DHCP is ticked.
 */
#include "fmuEthernetParams.h"

#include "AddressEdits.h"
#include "DriverAccess.h"
#include "NetworkSettings.h"
#include "PageLook.h"
#include "WizardDriver.h"
#include "WizardUtils.h"
#include "fmuCheckEthernet.h"
#include "ui_fmuEthernetParams.h"
#include "untController.h"

#include <QtText.h>

namespace pellingo {

TfmEthernetParams::TfmEthernetParams(QWidget* parent)
    : TParamPage(parent), FUi(std::make_unique<Ui::TfmEthernetParams>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmEthernetParams"));
    setWindowTitle(common::GetResQ("Параметры Ethernet"));
    DigitsOnly(FUi->edtTCPPort);
    // Connected to clicked, which fires only on user clicks, not on setChecked.
    connect(FUi->chkDHCP, &QCheckBox::clicked, this, &TfmEthernetParams::UpdateDHCP);
}

TfmEthernetParams::~TfmEthernetParams() = default;

void TfmEthernetParams::UpdateDHCP()
{
    AddressEditsOf(*FUi).SetEnabled(!FUi->chkDHCP->isChecked());
}

void TfmEthernetParams::FormShow()
{
    vontel::Vontel& drv = Driver();
    DisconnectAtEnd disconnect(drv);
    const WiredSettings s = ReadWiredSettings(drv);
    FUi->chkDHCP->setChecked(s.DHCP);
    // Called by hand because setChecked above does not emit clicked.
    UpdateDHCP();
    AddressEditsOf(*FUi).Show(s);
    FUi->edtTCPPort->setText(QString::number(s.TCPPort));
}

void TfmEthernetParams::Next()
{
    WiredSettings s;
    s.DHCP = FUi->chkDHCP->isChecked();
    AddressEditsOf(*FUi).Take(s);
    // The port text is converted by StrToInt; the edit accepts digits only.
    s.TCPPort = StrToInt(FUi->edtTCPPort->text());
    vontel::Vontel& drv = Driver();
    {
        DisconnectAtEnd disconnect(drv);
        WriteEthernetSettings(drv, s);
    }
    Controller().DHCP = s.DHCP;
    // With DHCP on, the controller's IP and TCPPort are left as they were.
    if (!s.DHCP) {
        Controller().IP = FUi->ipStatic->Text();
        Controller().TCPPort = s.TCPPort;
    }
    Controller().NextPageClass = &TfmCheckEthernet::staticMetaObject;
    // The message comes after the next page is set, so closing it continues into the Ethernet
    // check.
    ShowMessage(this, common::GetResQ("Настройки Ethernet успешно записаны.") + QLatin1Char('\n') +
                          common::GetResQ("Перезагрузите устройство и нажмите \"ОК\""));
}

} // namespace pellingo

#include "moc_fmuEthernetParams.cpp"
