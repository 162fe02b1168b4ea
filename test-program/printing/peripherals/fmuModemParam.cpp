/*
 * Page for reading and writing the modem's parameters, one at a time or all readable ones at once.
 * A combo lists the parameters from `kModemParams`, with a placeholder entry first, and a spin box
 * holds the number that is actually sent. Choosing from the list sets the number. Changing the
 * number by hand resets the list to the placeholder, and `ParamsLoaded` picks the matching entry
 * again after saved settings are restored. The value memo shows a character count, limits typing,
 * and is not saved between runs.
 */
#include "fmuModemParam.h"

#include "ComboWidths.h"
#include "ControlParams.h"
#include "FormRegistry.h"
#include "MemoTypingLimit.h"
#include "ModemParams.h"
#include "QtText.h"
#include "ui_fmuModemParam.h"
#include "untDriver.h"

#include <QCoreApplication>

namespace quorbin {

namespace {

// Longest value the user may type; values read from the modem are not cut.
constexpr int kMaxTypedValue = 200;

} // namespace

TfmModemParam::TfmModemParam(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmModemParam>())
{
    FUi->setupUi(this);
    common::SetTypingLimit(FUi->memParameterValue, kMaxTypedValue);
    // The values read hold SIM PINs, link passwords and the server's token: not kept between runs.
    common::ExcludeFromPersistence(FUi->memParameterValue);
    ConnectOperation(FUi->btnRead, &TfmModemParam::Read);
    ConnectOperation(FUi->btnWrite, &TfmModemParam::Write);
    ConnectOperation(FUi->btnReadAll, &TfmModemParam::ReadAll);
    connect(FUi->btnClear, &QAbstractButton::clicked, FUi->memParameterValue, &QPlainTextEdit::clear);
    // `activated` fires only on a user's choice, not on `setCurrentIndex`, so resetting to the
    // placeholder below does not loop back here.
    connect(FUi->cbParameters, &QComboBox::activated, this, &TfmModemParam::ParameterChosen);
    // The connection is kept so `ParameterChosen` can drop and restore it.
    FNumberChange = connect(FUi->seParameterNumber, &QSpinBox::valueChanged, this, &TfmModemParam::NumberChanged);
    connect(FUi->memParameterValue, &QPlainTextEdit::textChanged, this, &TfmModemParam::ShowCharCount);
}

TfmModemParam::~TfmModemParam() = default;

void TfmModemParam::Initialize()
{
    QComboBox* list = FUi->cbParameters;
    list->clear();
    // The placeholder carries -1, which no parameter number matches.
    list->addItem(common::GetResQ("Выберите параметр"), -1);
    for (const TModemParam& param : kModemParams) list->addItem(ModemItemText(param), param.Number);
    // Index 1 is the first parameter, "версия ПО", number 0.
    list->setCurrentIndex(1);
    FitComboBoxes(this);
}

void TfmModemParam::ParamsLoaded()
{
    if (FUi->cbParameters->currentIndex() != 0) return;
    // For example, a restored number 203 selects "регистрационный номер". A number not in the
    // table leaves the placeholder, since `findData` gives -1.
    const int index = FUi->cbParameters->findData(FUi->seParameterNumber->value());
    if (index > 0) FUi->cbParameters->setCurrentIndex(index);
}

// The number follows the list without the number's own handler choosing "Выберите параметр".
void TfmModemParam::ParameterChosen(int index)
{
    // The placeholder is ignored, so the number keeps its value.
    if (index <= 0) return;
    disconnect(FNumberChange);
    FUi->seParameterNumber->setValue(FUi->cbParameters->itemData(index).toInt());
    FNumberChange = connect(FUi->seParameterNumber, &QSpinBox::valueChanged, this, &TfmModemParam::NumberChanged);
}

void TfmModemParam::NumberChanged()
{
    // A number typed by hand may match no entry, so the list shows the placeholder.
    FUi->cbParameters->setCurrentIndex(0);
}

void TfmModemParam::ShowCharCount()
{
    // `size` counts UTF-16 code units of the memo's text.
    FUi->lblCharCount->setText(common::GetResQ("Количество символов: ") +
                               QString::number(FUi->memParameterValue->toPlainText().size()));
}

void TfmModemParam::Read()
{
    FUi->memParameterValue->clear();
    TDriver& drv = Driver();
    drv.setParameterNumber(FUi->seParameterNumber->value());
    drv.ReadModemParameter();
    // The value read is set whole; program text is not cut by the typing limit.
    FUi->memParameterValue->setPlainText(QString::fromStdU16String(drv.ParameterValue()));
}

void TfmModemParam::Write()
{
    TDriver& drv = Driver();
    drv.setParameterNumber(FUi->seParameterNumber->value());
    drv.setParameterValue(FUi->memParameterValue->toPlainText().toStdU16String());
    drv.WriteModemParameter();
}

void TfmModemParam::ReadAll()
{
    FUi->memParameterValue->clear();
    TDriver& drv = Driver();
    for (const TModemParam& param : kModemParams) {
        // Write-only parameters (214 and 221) are skipped, so 41 reads are made.
        if (!param.R) continue;
        drv.setParameterNumber(param.Number);
        Check(drv.ReadModemParameter());
        FUi->memParameterValue->appendPlainText(ModemItemText(param) + QStringLiteral(": ") + QString::fromStdU16String(drv.ParameterValue()));
        // Lets the memo repaint after each of the many reads.
        QCoreApplication::processEvents();
    }
}

QUORBIN_REGISTER_PAGE(TfmModemParam)

} // namespace quorbin

#include "moc_fmuModemParam.cpp"
