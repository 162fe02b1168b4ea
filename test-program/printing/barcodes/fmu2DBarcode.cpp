/*
 * Page that opens a data file of at most 65535 bytes, uploads it with Load2DBlocks and prints it
 * as a 2D barcode with Print2DBarcode. OpenFile and SetData fill FData, and LoadData reads it. A
 * successful load writes start block 0 and the data length into the fields that PrintBarcode later
 * sends, so the data is normally loaded before printing. The five parameter captions follow the
 * selected type.
 */
#include "fmu2DBarcode.h"

#include "BarcodePrinting.h"
#include "DataFile.h"
#include "FormRegistry.h"
#include "QtText.h"
#include "ui_fmu2DBarcode.h"
#include "untDriver.h"

namespace quorbin {

namespace {
// The length field of the print command is 16 bits.
constexpr std::size_t kMaxData = 65535;
} // namespace

Tfm2DBarcode::Tfm2DBarcode(QWidget* parent) : TPage(parent), FUi(std::make_unique<Ui::Tfm2DBarcode>())
{
    FUi->setupUi(this);
    // Items are added in table order, so a list index is also an index into k2DBarcodeTypes.
    for (const T2DBarcodeType& type : k2DBarcodeTypes) FUi->cbBarcodeType->addItem(common::GetResQ(type.Name));
    FUi->cbBarcodeType->setCurrentIndex(0);
    UpdateCaptions();
    // The signal is connected only after the list is filled and the captions are set, so adding
    // items does not go through the slot.
    connect(FUi->cbBarcodeType, &QComboBox::currentIndexChanged, this, &Tfm2DBarcode::UpdateCaptions);
    ConnectOperation(FUi->btnOpen, &Tfm2DBarcode::OpenFile);
    ConnectOperation(FUi->btnLoad, &Tfm2DBarcode::LoadData);
    ConnectOperation(FUi->btnPrint, &Tfm2DBarcode::PrintBarcode);
}

Tfm2DBarcode::~Tfm2DBarcode() = default;

void Tfm2DBarcode::showEvent(QShowEvent* event)
{
    // The captions are read again through GetResQ every time the page is shown.
    UpdateCaptions();
    TPage::showEvent(event);
}

void Tfm2DBarcode::UpdateCaptions()
{
    const int index = FUi->cbBarcodeType->currentIndex();
    // An empty list reports -1, and in that case the labels are left as they are.
    if (index < 0 || index >= static_cast<int>(k2DBarcodeTypes.size())) return;
    QLabel* labels[] = {FUi->lblParameter1, FUi->lblParameter2, FUi->lblParameter3, FUi->lblParameter4, FUi->lblParameter5};
    for (std::size_t i = 0; i < 5; ++i)
        labels[i]->setText(common::GetResQ(k2DBarcodeTypes[static_cast<std::size_t>(index)].Captions[i]));
}

void Tfm2DBarcode::SetData(std::string data)
{
    FData = std::move(data);
    FUi->lblStatus->setText(OpenedStatus(FData.size()));
}

void Tfm2DBarcode::OpenFile()
{
    // A cancelled dialog keeps the old data and status. A file over the limit throws before
    // SetData runs, so the old data stays in that case too.
    TDataFile file = OpenDataFile(this, kMaxData);
    if (!file.Name.isEmpty()) SetData(std::move(file.Data));
}

void Tfm2DBarcode::LoadData()
{
    // Load2DBlocks throws when a block fails, so the two fields change only after every block has
    // loaded.
    Load2DBlocks(Driver(), FData);
    FUi->seStartBlock->setValue(0);
    FUi->seDataLength->setValue(static_cast<int>(FData.size()));
}

void Tfm2DBarcode::PrintBarcode()
{
    TDriver& drv = Driver();
    // Clamps -1 to 0, so an empty selection reads the first row.
    const int index = std::max(FUi->cbBarcodeType->currentIndex(), 0);
    drv.setBarcodeType(k2DBarcodeTypes[static_cast<std::size_t>(index)].Code);
    drv.setBarcodeDataLength(FUi->seDataLength->value());
    drv.setBarcodeStartBlockNumber(FUi->seStartBlock->value());
    drv.setBarcodeParameter1(FUi->seParameter1->value());
    drv.setBarcodeParameter2(FUi->seParameter2->value());
    drv.setBarcodeParameter3(FUi->seParameter3->value());
    drv.setBarcodeParameter4(FUi->seParameter4->value());
    drv.setBarcodeParameter5(FUi->seParameter5->value());
    drv.setBarcodeAlignment(FUi->cbAlignment->currentIndex());
    drv.setDelayedPrint(FUi->chbDelayedPrint->isChecked());
    Check(drv.Print2DBarcode());
    // CutPaper runs with its zero default pauses, so it never calls the empty TPause.
    if (FUi->chbCut->isChecked()) CutPaper(drv, {});
}

QUORBIN_REGISTER_PAGE(Tfm2DBarcode)

} // namespace quorbin

#include "moc_fmu2DBarcode.cpp"
