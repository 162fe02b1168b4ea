#pragma once
// "Текст": one string printed in four ways, the memo printed line by line, a non-fiscal document
// opened and closed.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmPrintText;
}

namespace quorbin {

class TPageLoop;

class TfmPrintText : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintText(QWidget* parent = nullptr);
    ~TfmPrintText() override;

    void UpdatePage() override;

private:
    // UseReceiptRibbon, UseJournalRibbon, UseSlipDocument, CarryStrings, DelayedPrint, and with six
    // UseSlipCheck, from the check boxes.
    void SetFlags(bool six);
    void SetString();
    void PrintString();
    void PrintWideString();
    void PrintStringWithFont();
    void PrintStringWithWrap();
    void Print();
    void OpenNonfiscalDocument();
    void CloseNonfiscalDocument();

    std::unique_ptr<Ui::TfmPrintText> FUi;
    TPageLoop* FLoop = nullptr;
};

} // namespace quorbin
