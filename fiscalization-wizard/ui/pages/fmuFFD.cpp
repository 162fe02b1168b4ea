/*
 * Selects the fiscal document format version, preselected from the version the device reports;
 * Next stores the chosen version in the registration parameters and moves on to the OFD
 * parameters.
 */
#include "fmuFFD.h"

#include "DriverAccess.h"
#include "RegDataInput.h"
#include "WizardDriver.h"
#include "fmuOFDParams.h"
#include "ui_fmuFFD.h"
#include "untController.h"

#include <QtText.h>

namespace pellingo {

TfmFFD::TfmFFD(QWidget* parent) : TParamPage(parent), FUi(std::make_unique<Ui::TfmFFD>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmFFD"));
    setWindowTitle(common::GetResQ("Версия ФФД"));
}

TfmFFD::~TfmFFD() = default;

// The connection stays open for the pages that follow.
void TfmFFD::FormShow() { FUi->cbbFFD->setCurrentIndex(FFDItemOfVersion(ReadFFDVersion(Driver()))); }

void TfmFFD::Next()
{
    // Converts the combo box index back to a version value, the reverse of FFDItemOfVersion.
    Controller().RegParams.FFD = FFDVersionOfItem(FUi->cbbFFD->currentIndex());
    Controller().NextPageClass = &TfmOFDParams::staticMetaObject;
}

} // namespace pellingo

#include "moc_fmuFFD.cpp"
