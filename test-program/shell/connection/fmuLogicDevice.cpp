/*
 * Works with the driver's logical devices. Each button first sets what the driver method needs:
 * LDNumber, LDIndex or the whole form through WriteForm. It then calls the method and, except for
 * SetParamLD, reads every LD property back into the form through ReadForm, whatever the result
 * code was. A combo index maps to a driver value in two ways: the COM index plus one is the port
 * number, while the baud index is passed on unchanged as the driver's rate index.
 */
#include "fmuLogicDevice.h"

#include "BrowseComputer.h"
#include "FormRegistry.h"
#include "PortItems.h"
#include "QtText.h"
#include "ui_fmuLogicDevice.h"
#include "untDriver.h"

namespace quorbin {

namespace {

// These helpers convert between QString and vontel::Text through UTF-16.
vontel::Text ToText(const QString& text)
{
    return text.toStdU16String();
}

QString FromText(const vontel::Text& text)
{
    return QString::fromStdU16String(text);
}

} // namespace

TfmLogicDevice::TfmLogicDevice(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmLogicDevice>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnAddLD, &TfmLogicDevice::AddLD);
    ConnectOperation(FUi->btnDeleteLD, &TfmLogicDevice::DeleteLD);
    ConnectOperation(FUi->btnGetCountLD, &TfmLogicDevice::GetCountLD);
    ConnectOperation(FUi->btnEnumLD, &TfmLogicDevice::EnumLD);
    ConnectOperation(FUi->btnSetParamLD, &TfmLogicDevice::SetParamLD);
    ConnectOperation(FUi->btnGetParamLD, &TfmLogicDevice::GetParamLD);
    ConnectOperation(FUi->btnSetActiveLD, &TfmLogicDevice::SetActiveLD);
    ConnectOperation(FUi->btnGetActiveLD, &TfmLogicDevice::GetActiveLD);
    connect(FUi->btnBrowseComputer, &QPushButton::clicked, this, &TfmLogicDevice::BrowseComputerClicked);
}

TfmLogicDevice::~TfmLogicDevice() = default;

void TfmLogicDevice::Initialize()
{
    FillComPorts(FUi->cbComNumber);
}

void TfmLogicDevice::WriteForm()
{
    TDriver& drv = Driver();
    // LDNumber and LDIndex are not written here; the buttons that need them set them before
    // calling WriteForm.
    drv.setLDName(ToText(FUi->edtLDName->text()));
    drv.setLDBaudrate(FUi->cbBaudRate->currentIndex());
    // Index 0 is COM1, hence the plus one here and the minus one in ReadForm.
    drv.setLDComNumber(FUi->cbComNumber->currentIndex() + 1);
    drv.setLDComputerName(ToText(FUi->edtComputerName->text()));
    drv.setLDTimeout(FUi->seTimeout->value());
}

void TfmLogicDevice::ReadForm()
{
    TDriver& drv = Driver();
    FUi->edtLDName->setText(FromText(drv.LDName()));
    // Unlike WriteForm, this also fills the number, the index and the count, which only the driver
    // sets.
    FUi->seLDNumber->setValue(drv.LDNumber());
    FUi->cbComNumber->setCurrentIndex(drv.LDComNumber() - 1);
    FUi->cbBaudRate->setCurrentIndex(drv.LDBaudrate());
    FUi->edtLDCount->setText(QString::number(drv.LDCount()));
    FUi->seLDIndex->setValue(drv.LDIndex());
    FUi->edtComputerName->setText(FromText(drv.LDComputerName()));
    FUi->seTimeout->setValue(drv.LDTimeout());
}

void TfmLogicDevice::AddLD()
{
    // The read-back shows the number the driver gave the new device, which is 2 when one device
    // existed before.
    WriteForm();
    Driver().AddLD();
    ReadForm();
}

void TfmLogicDevice::DeleteLD()
{
    // Deleting uses only the number field; the rest of the form is not sent.
    Driver().setLDNumber(FUi->seLDNumber->value());
    Driver().DeleteLD();
    ReadForm();
}

void TfmLogicDevice::GetCountLD()
{
    Driver().GetCountLD();
    ReadForm();
}

void TfmLogicDevice::EnumLD()
{
    Driver().setLDIndex(FUi->seLDIndex->value());
    Driver().EnumLD();
    ReadForm();
}

void TfmLogicDevice::SetParamLD()
{
    // LDNumber goes before the form's properties, which is the order the tests expect. No ReadForm
    // follows, so the form keeps exactly what was sent.
    Driver().setLDNumber(FUi->seLDNumber->value());
    WriteForm();
    Driver().SetParamLD();
}

void TfmLogicDevice::GetParamLD()
{
    Driver().setLDNumber(FUi->seLDNumber->value());
    Driver().GetParamLD();
    ReadForm();
}

void TfmLogicDevice::SetActiveLD()
{
    Driver().setLDNumber(FUi->seLDNumber->value());
    Driver().SetActiveLD();
    ReadForm();
}

void TfmLogicDevice::GetActiveLD()
{
    Driver().GetActiveLD();
    ReadForm();
}

void TfmLogicDevice::BrowseComputerClicked()
{
    QString name = FUi->edtComputerName->text();
    // The field changes only when the chooser returns true; if it is cancelled, any name it put
    // into name is dropped.
    if (BrowseComputer(this, name, common::GetResQ("Укажите имя компьютера"))) FUi->edtComputerName->setText(name);
}

QUORBIN_REGISTER_PAGE(TfmLogicDevice)

} // namespace quorbin

#include "moc_fmuLogicDevice.cpp"
