#pragma once
// "Принтер IBM": the long and the short status of a register in IBM printer mode, bit by bit.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmIBMPrinter;
}

namespace quorbin {

class TfmIBMPrinter : public TPage {
    Q_OBJECT
public:
    explicit TfmIBMPrinter(QWidget* parent = nullptr);
    ~TfmIBMPrinter() override;

private:
    void GetIBMStatus();
    void GetShortIBMStatus();

    std::unique_ptr<Ui::TfmIBMPrinter> FUi;
};

} // namespace quorbin
