#pragma once
// "Состояние ФН": the fiscal storage's status, serial number, validity, version and free resources;
// a document found by number with its data by type, its fiscal barcode; the shift commands, the
// calculation state report, state reset and document cancel, counters sync, and closing the fiscal
// mode after a confirmation. The memo can be saved as a text file.
#include "Page.h"
#include "Vontel.h"

#include <memory>

namespace Ui {
class TfmFN;
}

namespace quorbin {

class TfmFN : public TPage {
    Q_OBJECT
public:
    explicit TfmFN(QWidget* parent = nullptr);
    ~TfmFN() override;

private:
    // A button whose handler clears the memo, calls the method and checks its result.
    void ConnectCall(QAbstractButton* button, vontel::Integer (vontel::Vontel::*method)());
    void Show(const QStringList& lines);

    void GetStatus();
    void GetSerial();
    void GetExpirationTime();
    void GetVersion();
    void ReadFiscalBarcode();
    void ResetState();
    void FindDocument();
    void GetCurrentSessionParams();
    void CloseFiscalModeClick();
    void CloseFiscalMode();
    void BuildCalculationStateReport();
    void CountersSync();
    void GetFreeMemoryResource();
    void Save();

    std::unique_ptr<Ui::TfmFN> FUi;
};

} // namespace quorbin
