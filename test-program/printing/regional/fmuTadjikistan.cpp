/*
 * Writes the edit's text to the device as the Tajik RNM and reads it back into the same edit; both
 * buttons are ConnectOperation handlers.
 */
#include "fmuTadjikistan.h"

#include "FormRegistry.h"
#include "ui_fmuTadjikistan.h"
#include "untDriver.h"

namespace quorbin {

TfmTadjikistan::TfmTadjikistan(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmTadjikistan>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnWriteRNM, &TfmTadjikistan::WriteRNM);
    ConnectOperation(FUi->btnReadRNM, &TfmTadjikistan::ReadRNM);
}

TfmTadjikistan::~TfmTadjikistan() = default;

void TfmTadjikistan::WriteRNM()
{
    TDriver& drv = Driver();
    drv.setRNM(FUi->edtRNM->text().toStdU16String());
    // The result of WriteRNMTj is not read here, and the page does not change after a write.
    drv.WriteRNMTj();
}

void TfmTadjikistan::ReadRNM()
{
    FUi->edtRNM->clear();
    TDriver& drv = Driver();
    drv.ReadRNMTj();
    // Whatever the result: the driver's RNM as it stands.
    FUi->edtRNM->setText(QString::fromStdU16String(drv.RNM()));
}

QUORBIN_REGISTER_PAGE(TfmTadjikistan)

} // namespace quorbin

#include "moc_fmuTadjikistan.cpp"
