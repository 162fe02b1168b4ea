#pragma once
// "Буфер": lines of the slip document's non-fiscal buffer, one at a time or a whole text.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmSlipBuffer;
}

namespace quorbin {

class TfmSlipBuffer : public TPage {
    Q_OBJECT
public:
    explicit TfmSlipBuffer(QWidget* parent = nullptr);
    ~TfmSlipBuffer() override;

    void UpdateObject() override;

private:
    void FillString();
    void ClearString();
    void ClearBuffer();
    void FillBuffer();
    void FillText();
    void LoadFromFile();
    void SaveToFile();
    void MemoChanged();

    std::unique_ptr<Ui::TfmSlipBuffer> FUi;
};

} // namespace quorbin
