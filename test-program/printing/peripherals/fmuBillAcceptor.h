#pragma once
// "Купюроприемник": the bill acceptor's status, its registers per banknote type, its report.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmBillAcceptor;
}

namespace quorbin {

class TfmBillAcceptor : public TPage {
    Q_OBJECT
public:
    explicit TfmBillAcceptor(QWidget* parent = nullptr);
    ~TfmBillAcceptor() override;

private:
    void GetStatus();
    void GetRegisters();
    void Report();

    std::unique_ptr<Ui::TfmBillAcceptor> FUi;
};

} // namespace quorbin
