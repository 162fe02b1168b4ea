/*
 * Final page of a run; Next starts the wizard over at the connect-device page.
 */
#include "fmuFinalMessage.h"

#include "fmuConnectDevice.h"
#include "ui_fmuFinalMessage.h"
#include "untController.h"

#include <QtText.h>

namespace pellingo {

TfmFinalMessage::TfmFinalMessage(QWidget* parent) : TParamPage(parent), FUi(std::make_unique<Ui::TfmFinalMessage>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmFinalMessage"));
    setWindowTitle(common::GetResQ("Завершение"));
}

TfmFinalMessage::~TfmFinalMessage() = default;

// Returns to the connect page, so a further device can be set up in the same run.
void TfmFinalMessage::Next() { Controller().NextPageClass = &TfmConnectDevice::staticMetaObject; }

} // namespace pellingo

#include "moc_fmuFinalMessage.cpp"
