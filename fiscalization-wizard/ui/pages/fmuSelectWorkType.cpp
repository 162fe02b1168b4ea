/*
 * Lists the work types, records the chosen one in the shared controller and picks the page that
 * follows it. FormShow clears the registration parameters, fills the list in WorkType order and
 * adds the OFD item only when the device reports an OFD table. Next turns the selected row into a
 * WorkType, sets the route flags that later pages read, and stores the next page's class, taken
 * from NextPageOf, in the controller.
 */
#include "fmuSelectWorkType.h"

#include "DriverAccess.h"
#include "ListChoice.h"
#include "WizardDriver.h"
#include "fmuCalculationStateReport.h"
#include "fmuCheckStatusBeforeCloseFN.h"
#include "fmuCheckStatusBeforeReRegistration.h"
#include "fmuCheckStatusBeforeRegistration.h"
#include "fmuKKTParamsQ7.h"
#include "fmuOFDParams.h"
#include "ui_fmuSelectWorkType.h"
#include "untController.h"

#include <QtText.h>

namespace pellingo {

namespace {

// Model parameter 73: the device's OFD table, 0 when it has none.
constexpr int kOFDTableParam = 73;

} // namespace

TfmSelectWorkType::TfmSelectWorkType(QWidget* parent)
    : TParamPage(parent), FUi(std::make_unique<Ui::TfmSelectWorkType>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmSelectWorkType"));
    setWindowTitle(common::GetResQ("Выберите тип работы"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    FUi->lblDevice->setFont(font);
    FUi->listBox->setFont(font);
    FUi->listBox->setFrameShape(QFrame::NoFrame);
    FUi->listBox->setStyleSheet(QStringLiteral("QListWidget::item { height: 30px; }"));
    // FChoice is made once over the list widget; FormShow refills the items and then asks it to
    // select the first.
    FChoice = new TListChoice(FUi->listBox);
}

TfmSelectWorkType::~TfmSelectWorkType() = default;

void TfmSelectWorkType::FormShow()
{
    // Runs before anything else on the page, so a route never inherits the registration parameters
    // of the route chosen before it.
    Controller().ClearRegParams();
    FUi->listBox->clear();
    FUi->listBox->addItems({common::GetResQ("Регистрация новой ККТ"), common::GetResQ("Перерегистрация ККТ без замены ФН"),
                            common::GetResQ("Перерегистрация ККТ с заменой ФН"),
                            common::GetResQ("Отчет о текущем состоянии расчетов"), common::GetResQ("Закрытие архива ФН")});
    FUi->lblDevice->setText(Controller().KKTName + common::GetResQ(", зав. номер ") + Controller().KKTSN);
    vontel::Vontel& drv = Driver();
    DisconnectAtEnd disconnect(drv);
    // Reset before the read, so a device without an OFD table leaves the flag false even when the
    // previous device had one. Row 5, OFDSetup, exists only when the item below is added.
    Controller().RegParams.OFDEnabled = false;
    if (ReadModelParamInt(drv, kOFDTableParam) > 0) {
        FUi->listBox->addItem(common::GetResQ("Настройка связи с ОФД"));
        Controller().RegParams.OFDEnabled = true;
    }
    FChoice->SelectFirst();
}

TParamPageClass TfmSelectWorkType::NextPageOf(WorkType type, bool q7Mode)
{
    switch (type) {
    case NewRegistration: return &TFmCheckStatusBeforeRegistration::staticMetaObject;
    case ReRegistration:
    case ReRegistrationNewFN:
        return q7Mode ? &TfmKKTParamsQ7::staticMetaObject : &TFmCheckStatusBeforeReRegistration::staticMetaObject;
    case CalculationReport: return &TfmCalculationStateReport::staticMetaObject;
    case CloseFN: return &TFmCheckStatusBeforeCloseFN::staticMetaObject;
    case OFDSetup: return &TfmOFDParams::staticMetaObject;
    }
    // Reached only for a value outside the enum, since every WorkType returns above.
    return nullptr;
}

void TfmSelectWorkType::Next()
{
    TController& c = Controller();
    c.IsOFDSettingMode = false;
    // With no selection currentRow is -1, and std::max turns it into row 0, NewRegistration. Row n
    // maps to WorkType n only because the items were added in enum order.
    const auto type = static_cast<WorkType>(std::max(FUi->listBox->currentRow(), 0));
    switch (type) {
    case NewRegistration: c.RegParams.FirstTime = true; break;
    case ReRegistration:
    case ReRegistrationNewFN:
        c.RegParams.FirstTime = false;
        // NewRegistration leaves NewFN as ClearRegParams set it; only the two re-registration
        // types write it.
        c.RegParams.NewFN = type == ReRegistrationNewFN;
        break;
    // The report and close-archive types change no flag and only choose the next page.
    case OFDSetup: c.IsOFDSettingMode = true; break;
    default: break;
    }
    c.NextPageClass = NextPageOf(type, c.Q7Mode);
}

} // namespace pellingo

#include "moc_fmuSelectWorkType.cpp"
