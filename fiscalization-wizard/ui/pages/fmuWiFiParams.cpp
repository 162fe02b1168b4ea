/*
 * Reads and writes the register's Wi-Fi settings. FormShow loads a WiFiSettings from the device
 * into the edits. Next gathers the edits back into one, writes it, routes to TfmOFDExchangeState
 * and asks for a reboot of the device. The DHCP box enables the address edits only while it is
 * unchecked.
 */
#include "fmuWiFiParams.h"

#include "AddressEdits.h"
#include "DriverAccess.h"
#include "NetworkSettings.h"
#include "PageLook.h"
#include "WizardDriver.h"
#include "WizardUtils.h"
#include "fmuOFDExchangeState.h"
#include "ui_fmuWiFiParams.h"
#include "untController.h"

#include <QtText.h>

namespace pellingo {

TfmWiFiParams::TfmWiFiParams(QWidget* parent) : TParamPage(parent), FUi(std::make_unique<Ui::TfmWiFiParams>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmWiFiParams"));
    setWindowTitle(common::GetResQ("Настройки подключения WiFi"));
    DigitsOnly(FUi->edtTCPPort);
    MaskWithShowButton(FUi->edtWiFiPass, FUi->btnShowWiFiPass);
    FUi->ipStatic->hide();
    FUi->lblStatic->hide();
    // Connected to clicked, which fires only on user action; programmatic changes must call
    // UpdateDHCP themselves, as FormShow does.
    connect(FUi->chkDHCP, &QCheckBox::clicked, this, &TfmWiFiParams::UpdateDHCP);
}

TfmWiFiParams::~TfmWiFiParams() = default;

void TfmWiFiParams::UpdateDHCP()
{
    AddressEditsOf(*FUi).SetEnabled(!FUi->chkDHCP->isChecked());
}

void TfmWiFiParams::FormShow()
{
    vontel::Vontel& drv = Driver();
    DisconnectAtEnd disconnect(drv);
    const WiFiSettings s = ReadWiFiSettings(drv);
    FUi->edtWiFiSSID->setText(s.SSID);
    FUi->edtWiFiPass->setText(s.Password);
    // Each showing starts with the show button unchecked, whatever state the last visit left it
    // in.
    FUi->btnShowWiFiPass->setChecked(false);
    FUi->chkDHCP->setChecked(s.DHCP);
    // setChecked above emits no clicked signal, so the edits' enabled state is updated by hand.
    UpdateDHCP();
    FUi->ipStatic->SetText(s.IP);
    FUi->ipMask->SetText(s.Mask);
    FUi->ipGateway->SetText(s.Gateway);
    FUi->ipDNS->SetText(s.DNS);
    FUi->edtTCPPort->setText(QString::number(s.TCPPort));
}

void TfmWiFiParams::Next()
{
    WiFiSettings s;
    s.SSID = FUi->edtWiFiSSID->text();
    s.Password = FUi->edtWiFiPass->text();
    s.DHCP = FUi->chkDHCP->isChecked();
    s.IP = FUi->ipStatic->Text();
    s.Mask = FUi->ipMask->Text();
    s.Gateway = FUi->ipGateway->Text();
    s.DNS = FUi->ipDNS->Text();
    s.TCPPort = StrToInt(FUi->edtTCPPort->text());
    vontel::Vontel& drv = Driver();
    {
        DisconnectAtEnd disconnect(drv);
        WriteWiFiSettings(drv, s);
    }
    // The link check reads the wired table, which says nothing of a Wi-Fi link: the route goes on to
    // whether the documents reach the OFD.
    Controller().NextPageClass = &TfmOFDExchangeState::staticMetaObject;
    ShowMessage(this, common::GetResQ("Настройки WiFi успешно записаны.") + QLatin1Char('\n') +
                          common::GetResQ("Перезагрузите устройство и нажмите \"ОК\""));
}

} // namespace pellingo

#include "moc_fmuWiFiParams.cpp"
