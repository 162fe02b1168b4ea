/*
 * A page with one button: the drawer number from the spin box is set on the shared driver, and
 * then the driver is asked to open that drawer.
 */
#include "fmuCashDrawer.h"

#include "FormRegistry.h"
#include "ui_fmuCashDrawer.h"
#include "untDriver.h"

namespace quorbin {

TfmCashDrawer::TfmCashDrawer(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmCashDrawer>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnOpenDrawer, &TfmCashDrawer::OpenDrawer);
}

TfmCashDrawer::~TfmCashDrawer() = default;

void TfmCashDrawer::OpenDrawer()
{
    TDriver& drv = Driver();
    drv.setDrawerNumber(FUi->seDrawer->value());
    drv.OpenDrawer();
}

QUORBIN_REGISTER_PAGE(TfmCashDrawer)

} // namespace quorbin

#include "moc_fmuCashDrawer.cpp"
