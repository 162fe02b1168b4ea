#pragma once
// "Данные": TLV data typed as hex sent into the open document or operation; a fiscal document read
// as TLV (its type and length, or all its records), as text, or printed; the last document; the
// memo saved as a hex file.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmFNData;
}

namespace quorbin {

class TfmFNData : public TPage {
    Q_OBJECT
public:
    explicit TfmFNData(QWidget* parent = nullptr);
    ~TfmFNData() override;

private:
    void SendTLV();
    void SendTLVOperation();
    void RequestFiscalDocumentTLV();
    void ReadFiscalDocumentTLV();
    void ReadTLVDoc();
    void PrintText();
    void ReadLastDocument();
    void Save();
    // RequestDocumentType 0, ShowTagNumber and DocumentNumber, as the text requests take them.
    void SetTextRequest(std::int32_t documentNumber);
    std::int32_t DocumentNumber() const;

    std::unique_ptr<Ui::TfmFNData> FUi;
};

} // namespace quorbin
