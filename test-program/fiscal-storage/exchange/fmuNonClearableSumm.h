#pragma once
// "Необнуляемые суммы": the fiscal storage's running totals, plain and by receipt type.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmNonClearableSumm;
}

namespace quorbin {

class TfmNonClearableSumm : public TPage {
    Q_OBJECT
public:
    explicit TfmNonClearableSumm(QWidget* parent = nullptr);
    ~TfmNonClearableSumm() override;

private:
    void GetSumm();
    void GetSummEx();
    void ReadAll();

    std::unique_ptr<Ui::TfmNonClearableSumm> FUi;
};

} // namespace quorbin
