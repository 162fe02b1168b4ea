#pragma once
// "Товары": a ware of the register's ware base read, updated or removed, and its cash registers.
#include "Page.h"

#include <array>
#include <memory>

class QComboBox;

namespace Ui {
class TfmWares;
}

namespace quorbin {

class TfmWares : public TPage {
    Q_OBJECT
public:
    explicit TfmWares(QWidget* parent = nullptr);
    ~TfmWares() override;

private:
    void ReadWare();
    void UpdateWare();
    void RemoveWare();
    void GetCashRegs();
    std::array<QComboBox*, 4> Taxes() const;

    std::unique_ptr<Ui::TfmWares> FUi;
};

} // namespace quorbin
