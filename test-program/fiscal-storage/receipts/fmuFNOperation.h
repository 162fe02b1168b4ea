#pragma once
// "Операции ФН": a receipt or a correction receipt opened, one item with all its attributes
// registered (optionally followed by the agent page's item sends), the extended close with sixteen
// payment sums, six taxes and a rounding, the non-clearable sums and the administrator's cancel.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmFNOperation;
}

namespace quorbin {

class TfmFNOperation : public TPage {
    Q_OBJECT
public:
    explicit TfmFNOperation(QWidget* parent = nullptr);
    ~TfmFNOperation() override;

    void UpdatePage() override;

private:
    void UpdateQuantityControls();
    void OpenCheck();
    void OpenCheckCorrection();
    void Operation();
    void OperationAgent();
    void CloseCheckEx();
    void GetNonClearableSumm();
    void SysAdminCancelCheck();
    void ShowExPayments();
    void SetItemProperties();

    std::unique_ptr<Ui::TfmFNOperation> FUi;
};

} // namespace quorbin
