#pragma once
// "Печать чека о фискализации": the registration as the device recorded it, to print for the OFD's
// personal account, to save as text, and in Q7 mode to save for the chain.
#include "ParamPage.h"
#include "Slip.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace pellingo {

class TDeviceTask;

class TfmFiscalizationInfo : public TParamPage {
    Q_OBJECT
public:
    explicit TfmFiscalizationInfo(QWidget* parent = nullptr);

    void FormShow() override;
    void Next() override;

    // Prints the report on the register on a thread of its own; while it prints, the button stops it.
    void PrintReceipt();
    bool Printing() const;
    void Save();
    void SaveQ7();

private:
    QLabel* lbl1;
    QPlainTextEdit* Memo;
    QPushButton* btnPrintReceipt;
    QPushButton* btnSave;
    QPushButton* btnSaveQ7;
    void PrintCompleted();

    TSlip FSlip;
    TDeviceTask* FPrintTask;
};

} // namespace pellingo
