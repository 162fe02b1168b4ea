#pragma once
// "Чек" of Paxmo-K: the register's last receipt (head, lines, code) read back and kept in the
// receipt file.
#include "Page.h"
#include "untDriver.h"

#include <memory>

namespace Ui {
class TfmPaxmoReceipt;
}

namespace quorbin {

class TfmPaxmoReceipt : public TPage {
    Q_OBJECT
public:
    explicit TfmPaxmoReceipt(QWidget* parent = nullptr);
    ~TfmPaxmoReceipt() override;

private:
    void ReadLastReceipt();
    void ReadLastReceiptLine();
    void ReadLastReceiptMac();
    void ReadWholeReceipt();
    void SaveToFile();
    // Clears the memo, calls the method; on success the operator line.
    bool Query(vontel::Integer (TDriver::*method)());

    std::unique_ptr<Ui::TfmPaxmoReceipt> FUi;
};

} // namespace quorbin
