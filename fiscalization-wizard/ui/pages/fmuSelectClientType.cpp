/*
 * Asks whether the registration is for a legal entity or a sole trader. Only the first list row
 * sets Yur, and Next always leads to the FFD page.
 */
#include "fmuSelectClientType.h"

#include "ListChoice.h"
#include "fmuFFD.h"
#include "ui_fmuSelectClientType.h"
#include "untController.h"

#include <QtText.h>

namespace pellingo {

TfmSelectClientType::TfmSelectClientType(QWidget* parent)
    : TParamPage(parent), FUi(std::make_unique<Ui::TfmSelectClientType>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmSelectClientType"));
    setWindowTitle(common::GetResQ("Выберите тип работы"));
    FChoice = new TListChoice(FUi->listBox);
}

TfmSelectClientType::~TfmSelectClientType() = default;

// Each time the page is shown, the choice goes back to the first row.
void TfmSelectClientType::FormShow() { FChoice->SelectFirst(); }

void TfmSelectClientType::Next()
{
    Controller().Yur = FUi->listBox->currentRow() == 0;
    Controller().NextPageClass = &TfmFFD::staticMetaObject;
}

} // namespace pellingo

#include "moc_fmuSelectClientType.cpp"
