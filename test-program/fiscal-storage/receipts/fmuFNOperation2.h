#pragma once
// "Чек коррекции": correction receipts built in the older and the current way, with or without the
// tags of the document the correction rests on.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmFNOperation2;
}

namespace quorbin {

class TfmFNOperation2 : public TPage {
    Q_OBJECT
public:
    explicit TfmFNOperation2(QWidget* parent = nullptr);
    ~TfmFNOperation2() override;

private:
    void BeginCorrectionReceipt();
    void BuildCorrectionReceipt2();
    void BuildCorrectionReceiptBasis();
    void BuildCorrectionReceipt();
    // The current build, the memo cleared before.
    void Build2();

    std::unique_ptr<Ui::TfmFNOperation2> FUi;
};

} // namespace quorbin
