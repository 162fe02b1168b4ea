/*
 * Single-button page. A zero code from ReadLoaderVersion puts the driver's LoaderVersion into the
 * edit. Any other code ends the handler at Check and leaves the edit's old text.
 */
#include "fmuLoader.h"

#include "FormRegistry.h"
#include "ui_fmuLoader.h"
#include "untDriver.h"

namespace quorbin {

TfmLoader::TfmLoader(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmLoader>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnReadLoaderVersion, &TfmLoader::ReadLoaderVersion);
}

TfmLoader::~TfmLoader() = default;

void TfmLoader::ReadLoaderVersion()
{
    TDriver& drv = Driver();
    Check(drv.ReadLoaderVersion());
    FUi->edtLoaderVersion->setText(QString::fromStdU16String(drv.LoaderVersion()));
}

QUORBIN_REGISTER_PAGE(TfmLoader)

} // namespace quorbin

#include "moc_fmuLoader.cpp"
