/*
 * Page whose push buttons each call the driver method named in their tooltip, through
 * PageOperation. The tooltip is read once after setupUi, so changing it later does not change the
 * call.
 */
#include "fmuReports.h"

#include "FormRegistry.h"
#include "ui_fmuReports.h"
#include "untDriver.h"

namespace quorbin {

TfmReports::TfmReports(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmReports>())
{
    FUi->setupUi(this);
    // Each button's hint names the method it calls.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        const std::string method = button->toolTip().toStdString();
        connect(button, &QPushButton::clicked, this,
                [this, method] { PageOperation([method] { Driver().call(method); }); });
    }
}

TfmReports::~TfmReports() = default;

QUORBIN_REGISTER_PAGE(TfmReports)

} // namespace quorbin

#include "moc_fmuReports.cpp"
