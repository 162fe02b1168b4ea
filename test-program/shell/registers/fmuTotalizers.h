#pragma once
// "Регистры": one operation or cash register by its number.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmTotalizers;
}

namespace quorbin {

class TfmTotalizers : public TPage {
    Q_OBJECT
public:
    explicit TfmTotalizers(QWidget* parent = nullptr);
    ~TfmTotalizers() override;

private:
    enum class TRegister { Operation, Cash, CashEx };
    // The register's name and content, or both emptied when the device refused.
    void ReadRegister(TRegister kind);

    std::unique_ptr<Ui::TfmTotalizers> FUi;
};

} // namespace quorbin
