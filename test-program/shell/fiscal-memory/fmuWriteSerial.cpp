/*
 * Drives the "Программирование" page. Each of the three buttons copies its controls into driver
 * properties and calls the matching driver method. The two SC password edits are kept out of the
 * saved settings.
 */
#include "fmuWriteSerial.h"

#include "ControlParams.h"
#include "FormRegistry.h"
#include "ui_fmuWriteSerial.h"
#include "untDriver.h"

namespace quorbin {

namespace {

// Index 1 of cbPointPosition sends PointPosition true; any other index sends false.
constexpr int kTwoDecimals = 1; // item of cbPointPosition

} // namespace

TfmWriteSerial::TfmWriteSerial(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmWriteSerial>())
{
    FUi->setupUi(this);
    // The service centre's passwords are not kept between runs.
    common::ExcludeFromPersistence(FUi->edtSCPassword);
    common::ExcludeFromPersistence(FUi->edtNewSCPassword);
    ConnectOperation(FUi->btnSetSCPassword, &TfmWriteSerial::SetSCPassword);
    ConnectOperation(FUi->btnSetSerialNumber, &TfmWriteSerial::SetSerialNumber);
    ConnectOperation(FUi->btnSetPointPosition, &TfmWriteSerial::SetPointPosition);
}

TfmWriteSerial::~TfmWriteSerial() = default;

void TfmWriteSerial::SetSCPassword()
{
    // Both converted before anything is sent.
    const vontel::Integer password = StrToInt(FUi->edtSCPassword->text().toStdU16String());
    // If either text is not an integer, such as "x1", an error message is shown before
    // setSCPassword, so the driver gets neither value of the pair.
    const vontel::Integer newPassword = StrToInt(FUi->edtNewSCPassword->text().toStdU16String());
    TDriver& drv = Driver();
    drv.setSCPassword(password);
    drv.setNewSCPassword(newPassword);
    drv.SetSCPassword();
}

void TfmWriteSerial::SetSerialNumber()
{
    TDriver& drv = Driver();
    // Sent as typed; the edit limits typing to 16 characters.
    drv.setSerialNumber(FUi->edtSerialNumber->text().toStdU16String());
    drv.SetSerialNumber();
}

void TfmWriteSerial::SetPointPosition()
{
    TDriver& drv = Driver();
    drv.setPointPosition(FUi->cbPointPosition->currentIndex() == kTwoDecimals);
    drv.SetPointPosition();
}

QUORBIN_REGISTER_PAGE(TfmWriteSerial)

} // namespace quorbin

#include "moc_fmuWriteSerial.cpp"
