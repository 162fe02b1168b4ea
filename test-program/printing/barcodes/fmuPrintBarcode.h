#pragma once
// "Штрихкод": linear barcodes and QR drawn by the driver as graphics or as a dot line, and the EAN-13
// command, each followed by the width test and the cut when they are ticked.
#include "BarcodePrinting.h"
#include "Page.h"

#include <memory>

namespace Ui {
class TfmPrintBarcode;
}

namespace quorbin {

class TfmPrintBarcode : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintBarcode(QWidget* parent = nullptr);
    ~TfmPrintBarcode() override;

    // Replaces the 100 ms pauses around the cut and the width tests.
    void SetPause(TPause pause) { FPause = std::move(pause); }

private:
    void PrintGraph();
    void PrintLine();
    void PrintEAN13();
    // BarCode, BarcodeType, BarWidth, BarcodeAlignment and PrintBarcodeText from the controls.
    void SetBarcodeParams(TDriver& driver);
    // The width test of that kind, then the cut, with this page's pauses.
    void Finish(TWidthTest kind);

    std::unique_ptr<Ui::TfmPrintBarcode> FUi;
    TPause FPause = SleepPause;
};

} // namespace quorbin
