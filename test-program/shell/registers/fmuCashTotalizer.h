#pragma once
// "Денежные регистры": the cash registers, or the extended ones (K).
#include "Page.h"

#include <memory>

namespace Ui {
class TfmCashTotalizer;
}

namespace quorbin {

class TPageLoop;

class TfmCashTotalizer : public TPage {
    Q_OBJECT
public:
    explicit TfmCashTotalizer(QWidget* parent = nullptr);
    ~TfmCashTotalizer() override;

private:
    void ReadRegisters(bool extended);

    std::unique_ptr<Ui::TfmCashTotalizer> FUi;
    TPageLoop* FLoop;
};

} // namespace quorbin
