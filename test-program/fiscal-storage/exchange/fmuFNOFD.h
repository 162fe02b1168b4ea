#pragma once
// "ОФД": the exchange with the fiscal data operator: the exchange status, the count of documents it
// has not confirmed, its ticket for a document, printing its confirmation; the memo saved as text.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmFNOFD;
}

namespace quorbin {

class TfmFNOFD : public TPage {
    Q_OBJECT
public:
    explicit TfmFNOFD(QWidget* parent = nullptr);
    ~TfmFNOFD() override;

private:
    void GetInfoExchangeStatus();
    void GetUnconfirmedDocCount();
    void GetOFDTicket();
    void PrintOperatorConfirm();
    void SaveAs();

    std::unique_ptr<Ui::TfmFNOFD> FUi;
};

} // namespace quorbin
