#pragma once
// "Онлайн платежи": a payment through a payment system, the status and the requisites of the last
// payment.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmOnlinePay;
}

namespace quorbin {

class TfmOnlinePay : public TPage {
    Q_OBJECT
public:
    explicit TfmOnlinePay(QWidget* parent = nullptr);
    ~TfmOnlinePay() override;

private:
    void OnlinePay();
    void GetLastStatus();
    void GetLastRequisite();

    std::unique_ptr<Ui::TfmOnlinePay> FUi;
};

} // namespace quorbin
