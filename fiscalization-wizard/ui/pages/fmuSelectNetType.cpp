/*
 * Picks how the device reaches the OFD and leads to the page that configures that link.
 */
#include "fmuSelectNetType.h"

#include "ListChoice.h"
#include "fmuEthernetParams.h"
#include "fmuRNDISParams.h"
#include "fmuWiFiParams.h"
#include "ui_fmuSelectNetType.h"
#include "untController.h"

#include <QtText.h>

namespace pellingo {

TfmSelectNetType::TfmSelectNetType(QWidget* parent) : TParamPage(parent), FUi(std::make_unique<Ui::TfmSelectNetType>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmSelectNetType"));
    setWindowTitle(common::GetResQ("Выберите тип подключения к ОФД"));
    FChoice = new TListChoice(FUi->listBox);
}

TfmSelectNetType::~TfmSelectNetType() = default;

void TfmSelectNetType::FormShow() { FChoice->SelectFirst(); }

void TfmSelectNetType::Next()
{
    const int item = FUi->listBox->currentRow();
    // The row index is stored as NetType: row 1 leads to Wi-Fi, row 2 to RNDIS, and row 0 or any
    // other value to Ethernet. IsRNDIS is cleared first, so only row 2 leaves it set.
    Controller().NetType = item;
    Controller().IsRNDIS = false;
    switch (item) {
    case 1:
        Controller().NextPageClass = &TfmWiFiParams::staticMetaObject;
        break;
    case 2:
        Controller().NextPageClass = &TfmRNDISParams::staticMetaObject;
        Controller().IsRNDIS = true;
        break;
    default:
        Controller().NextPageClass = &TfmEthernetParams::staticMetaObject;
        break;
    }
}

} // namespace pellingo

#include "moc_fmuSelectNetType.cpp"
