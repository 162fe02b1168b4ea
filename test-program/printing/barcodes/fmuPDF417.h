#pragma once
// "PDF417": a file's bytes sent and printed as a PDF417 barcode in one call.
#include "Page.h"

#include <memory>
#include <string>

namespace Ui {
class TfmPDF417;
}

namespace quorbin {

class TfmPDF417 : public TPage {
    Q_OBJECT
public:
    explicit TfmPDF417(QWidget* parent = nullptr);
    ~TfmPDF417() override;

    void SetData(std::string data);

private:
    void OpenFile();
    void PrintBarcode();
    void Cut();

    std::unique_ptr<Ui::TfmPDF417> FUi;
    std::string FData;
};

} // namespace quorbin
