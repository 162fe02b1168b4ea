#pragma once
// "Клише": the cliché, the advertising trailer, the end of a document and a document title.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmPrintHeader;
}

namespace quorbin {

class TPageLoop;

class TfmPrintHeader : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintHeader(QWidget* parent = nullptr);
    ~TfmPrintHeader() override;

private:
    void PrintTrailer();
    void FinishDocument();
    void PrintCliche();
    void PrintDocumentTitle();

    std::unique_ptr<Ui::TfmPrintHeader> FUi;

};

} // namespace quorbin
