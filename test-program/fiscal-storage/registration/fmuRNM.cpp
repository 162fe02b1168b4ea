/*
 * A form page for the register's registration number. One button builds the number on the spot
 * from the number, INN and serial edits, with no device call. The other reads the serial number
 * from the device into the serial edit.
 */
#include "fmuRNM.h"

#include "FormRegistry.h"
#include "NumberKeys.h"
#include "RegistrationNumber.h"
#include "ui_fmuRNM.h"
#include "untDriver.h"

namespace quorbin {

TfmRNM::TfmRNM(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmRNM>())
{
    FUi->setupUi(this);
    for (QLineEdit* edit : {FUi->edtINN, FUi->edtSerial, FUi->edtNumber}) AcceptNumberKeys(edit);
    ConnectOperation(FUi->btnGenerateRNM, &TfmRNM::GenerateRNM);
    ConnectOperation(FUi->btnReadSerialNumber, &TfmRNM::ReadSerialNumber);
}

TfmRNM::~TfmRNM() = default;

void TfmRNM::GenerateRNM()
{
    // common::GenerateRNM takes the register number first, then the INN, then the serial. It is
    // fed the three edits' text even when they are empty, and the driver is never used here.
    const std::string rnm = common::GenerateRNM(FUi->edtNumber->text().toStdString(), FUi->edtINN->text().toStdString(),
                                                FUi->edtSerial->text().toStdString());
    FUi->edtRNM->setText(QString::fromStdString(rnm));
}

void TfmRNM::ReadSerialNumber()
{
    TDriver& drv = Driver();
    Check(drv.ReadSerialNumber());
    // The edit is filled from the driver's SerialNumber property, which is read after Check has
    // been given the call's result.
    FUi->edtSerial->setText(QString::fromStdU16String(drv.SerialNumber()));
}

QUORBIN_REGISTER_PAGE(TfmRNM)

} // namespace quorbin

#include "moc_fmuRNM.cpp"
