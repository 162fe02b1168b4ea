#pragma once
// "Печать чека о фискализации": the registration as the device recorded it, to print for the OFD's
// personal account, to save as text, and in Q7 mode to save for the chain.
#include "ParamPage.h"
#include "Slip.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace pellingo {

class TfmFiscalizationInfo : public TParamPage {
    Q_OBJECT
public:
    explicit TfmFiscalizationInfo(QWidget* parent = nullptr);

    void FormShow() override;
    void Next() override;

    void PrintReceipt();
    void Save();
    void SaveQ7();

private:
    QLabel* lbl1;
    QPlainTextEdit* Memo;
    QPushButton* btnPrintReceipt;
    QPushButton* btnSave;
    QPushButton* btnSaveQ7;
    TSlip FSlip;
};

} // namespace pellingo
