/*
 * Fills the type list from MarkingTypeItems, each entry carrying its code as data, and keeps the
 * GTIN field and the hint label in step with the choice. The send button hands the chosen code,
 * the memo text, the hex choice and the GTIN to the shared SendItemCodeData call.
 */
#include "fmuFNKTN.h"

#include "FormRegistry.h"
#include "MarkingCalls.h"
#include "QtText.h"
#include "ui_fmuFNKTN.h"

namespace quorbin {

using common::GetResQ;

TfmFNKTN::TfmFNKTN(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmFNKTN>())
{
    FUi->setupUi(this);
    for (const TMarkingTypeItem& item : MarkingTypeItems()) FUi->cbMarkingType->addItem(GetResQ(item.text), item.code);
    FUi->cbMarkingType->setCurrentIndex(0);
    connect(FUi->cbMarkingType, &QComboBox::currentIndexChanged, this, &TfmFNKTN::UpdateType);
    ConnectOperation(FUi->btnFNSendItemCodeData, &TfmFNKTN::SendItemCodeData);
    // Run once here so the GTIN field and the hint match entry 0 before any change signal arrives.
    UpdateType();
}

TfmFNKTN::~TfmFNKTN() = default;

void TfmFNKTN::UpdatePage() { UpdateType(); }

int TfmFNKTN::SelectedType() const { return FUi->cbMarkingType->currentData().toInt(); }

void TfmFNKTN::UpdateType()
{
    FUi->edtGTIN->setEnabled(SelectedType() == kMarkingTypeGS1);
    const int index = FUi->cbMarkingType->currentIndex();
    const auto& items = MarkingTypeItems();
    // The combo index matches MarkingTypeItems only because the constructor adds the entries in
    // that order; an index of -1 gives an empty hint.
    FUi->lblDataInfo->setText(index >= 0 && index < static_cast<int>(items.size()) ? GetResQ(items[index].hint) : QString());
}

void TfmFNKTN::SendItemCodeData()
{
    // The result is the result panel's.
    quorbin::SendItemCodeData(Driver(), SelectedType(), FUi->memBarcode->toPlainText(), FUi->rbHEX->isChecked(),
                              FUi->edtGTIN->text());
}

QUORBIN_REGISTER_PAGE(TfmFNKTN)

} // namespace quorbin

#include "moc_fmuFNKTN.cpp"
