/*
 * Asks the device for a Quil service token and shows the token the driver holds afterwards; the
 * constructor wires the page's only button to GenerateToken through ConnectOperation.
 */
#include "fmuQuil.h"

#include "ControlParams.h"
#include "FormRegistry.h"
#include "ui_fmuQuil.h"
#include "untDriver.h"

namespace quorbin {

TfmQuil::TfmQuil(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmQuil>())
{
    FUi->setupUi(this);
    // A service token is shown, never kept between runs.
    common::ExcludeFromPersistence(FUi->edtToken);
    ConnectOperation(FUi->btnGenerateQuilToken, &TfmQuil::GenerateToken);
}

TfmQuil::~TfmQuil() = default;

void TfmQuil::GenerateToken()
{
    FUi->edtToken->clear();
    TDriver& drv = Driver();
    drv.GenerateQuilToken();
    // The result of GenerateQuilToken is not checked, so the field always shows drv.Token() as it
    // stands after the call, whether the call succeeded or not.
    FUi->edtToken->setText(QString::fromStdU16String(drv.Token()));
}

QUORBIN_REGISTER_PAGE(TfmQuil)

} // namespace quorbin

#include "moc_fmuQuil.cpp"
