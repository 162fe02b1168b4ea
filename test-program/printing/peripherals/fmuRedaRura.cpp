/*
 * Sends the spin box's error code to the driver and shows the description it reads back.
 */
#include "fmuRedaRura.h"

#include "FormRegistry.h"
#include "ui_fmuRedaRura.h"
#include "untDriver.h"

namespace quorbin {

TfmRedaRura::TfmRedaRura(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmRedaRura>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnReadErrorDescription, &TfmRedaRura::ReadErrorDescription);
}

TfmRedaRura::~TfmRedaRura() = default;

void TfmRedaRura::ReadErrorDescription()
{
    TDriver& drv = Driver();
    drv.setErrorCode(FUi->edtErrorCode->value());
    // A nonzero result returns before the text is set, so the field keeps its previous
    // description.
    if (drv.ReadErrorDescription() != 0) return;
    FUi->edtErrorDescription->setText(QString::fromStdU16String(drv.ErrorDescription()));
}

QUORBIN_REGISTER_PAGE(TfmRedaRura)

} // namespace quorbin

#include "moc_fmuRedaRura.cpp"
