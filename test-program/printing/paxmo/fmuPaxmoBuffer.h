#pragma once
// "Буфер" of Paxmo-K: text blocks sent one by one into the register's buffer, and the code over
// them.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmPaxmoBuffer;
}

namespace quorbin {

class TfmPaxmoBuffer : public TPage {
    Q_OBJECT
public:
    explicit TfmPaxmoBuffer(QWidget* parent = nullptr);
    ~TfmPaxmoBuffer() override;

    // Shows the length of the text block.
    void UpdatePage() override;

private:
    void ClearBuffer();
    void AddTextBlock();
    void CreateMac();

    std::unique_ptr<Ui::TfmPaxmoBuffer> FUi;
};

} // namespace quorbin
