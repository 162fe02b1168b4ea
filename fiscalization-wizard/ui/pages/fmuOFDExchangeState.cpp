/*
 * Shows how many documents the device's FN has not yet sent to the OFD. Refresh runs when the page
 * is shown and on each press of the refresh button. It queries the exchange status, then reads the
 * count the driver reports through MessageCount. Next always leads to the final message page,
 * whatever the count.
 */
#include "fmuOFDExchangeState.h"

#include "DriverAccess.h"
#include "WizardDriver.h"
#include "fmuFinalMessage.h"
#include "ui_fmuOFDExchangeState.h"
#include "untController.h"

#include <Application.h>
#include <QtText.h>

namespace pellingo {

TfmOFDExchangeState::TfmOFDExchangeState(QWidget* parent)
    : TParamPage(parent), FUi(std::make_unique<Ui::TfmOFDExchangeState>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmOFDExchangeState"));
    setWindowTitle(common::GetResQ("Проверка отправки данных в ОФД"));
    connect(FUi->btnRefresh, &QPushButton::clicked, this, [this] { common::Guarded([this] { Refresh(); }, this); });
}

TfmOFDExchangeState::~TfmOFDExchangeState() = default;

void TfmOFDExchangeState::FormShow() { Refresh(); }

void TfmOFDExchangeState::Refresh()
{
    vontel::Vontel& drv = Driver();
    DisconnectAtEnd disconnect(drv);
    // MessageCount is read only after this status query. A count of zero selects the "all sent"
    // text; any other count is shown with a hint to check the Internet connection.
    CheckResult(drv, drv.FNGetInfoExchangeStatus());
    const int count = drv.MessageCount();
    if (count != 0)
        FUi->lblInfo->setText(common::GetResQ("Кол-во неотправленных документов в ОФД: ") + QString::number(count) +
                              QLatin1Char('\n') + common::GetResQ("Проверьте настройки соединения с Интернет"));
    else
        FUi->lblInfo->setText(common::GetResQ("Все документы успешно отправлены в ОФД") + QLatin1Char('\n') +
                              common::GetResQ("Нажмите \"Далее\""));
}

void TfmOFDExchangeState::Next() { Controller().NextPageClass = &TfmFinalMessage::staticMetaObject; }

} // namespace pellingo

#include "moc_fmuOFDExchangeState.cpp"
