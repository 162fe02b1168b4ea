#pragma once
// "Штрихкод 2": barcodes drawn by the printer itself, by type from the printer's table, and a run through
// every type with sample data; the cut comes before the width test.
#include "BarcodePrinting.h"
#include "Page.h"

#include <memory>

namespace Ui {
class TfmPrintBarcodePrinter;
}

namespace quorbin {

class TfmPrintBarcodePrinter : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintBarcodePrinter(QWidget* parent = nullptr);
    ~TfmPrintBarcodePrinter() override;

    // Replaces the 100 ms pause after the cut.
    void SetPause(TPause pause) { FPause = std::move(pause); }

private:
    void Print();
    void PrintAll();
    // LineNumber, BarWidth, HRIPosition and FontType from the controls.
    void SetCommonParams(TDriver& driver);
    void Finish();

    std::unique_ptr<Ui::TfmPrintBarcodePrinter> FUi;
    TPause FPause = SleepPause;
};

} // namespace quorbin
