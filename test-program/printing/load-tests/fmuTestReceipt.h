#pragma once
// "Тестовый чек": one sale receipt of N sales with M text lines each, through the older receipt
// commands, under the port lock.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmTestReceipt;
}

namespace quorbin {

class TPageLoop;

class TfmTestReceipt : public TPage {
    Q_OBJECT
public:
    explicit TfmTestReceipt(QWidget* parent = nullptr);
    ~TfmTestReceipt() override;

    // The retries while the register is busy; tests make it short.
    void SetRetryLimit(int limit) { FRetryLimit = limit; }

private:
    void PrintReceipt();

    std::unique_ptr<Ui::TfmTestReceipt> FUi;
    TPageLoop* FLoop = nullptr;
    int FRetryLimit;
};

} // namespace quorbin
