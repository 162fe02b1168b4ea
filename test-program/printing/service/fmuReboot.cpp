/*
 * Page with one button that calls RebootKKT through PageOperation. The page reads nothing back and
 * shows no result of its own.
 */
#include "fmuReboot.h"

#include "FormRegistry.h"
#include "ui_fmuReboot.h"
#include "untDriver.h"

namespace quorbin {

TfmReboot::TfmReboot(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmReboot>())
{
    FUi->setupUi(this);
    connect(FUi->btnRebootKKT, &QPushButton::clicked, this, [this] { PageOperation([] { Driver().RebootKKT(); }); });
}

TfmReboot::~TfmReboot() = default;

QUORBIN_REGISTER_PAGE(TfmReboot)

} // namespace quorbin

#include "moc_fmuReboot.cpp"
