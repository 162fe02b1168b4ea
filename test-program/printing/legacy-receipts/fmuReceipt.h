#pragma once
// "Регистрация (устаревш.)": the older receipt commands, one button each, with the item and close
// parameters; the payment sums 5 to 16 come from the dialog "Доп. типы оплаты". Model parameter 31
// = 3 names the storno buttons as corrections. No button checks its result: the result panel
// shows it.
#include "Page.h"
#include "Value.h"

#include <array>
#include <memory>

class QComboBox;
class QLineEdit;

namespace vontel {
class Vontel;
}

namespace Ui {
class TfmReceipt;
}

namespace quorbin {

class TfmReceipt : public TPage {
    Q_OBJECT
public:
    explicit TfmReceipt(QWidget* parent = nullptr);
    ~TfmReceipt() override;

    void UpdatePage() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillCheckTypes();
    void FillOperationTypes();
    void UpdateExPayments();
    void SetParams();
    void SetTaxes();
    void SetCloseParams();
    void ClosingChecks();
    // The receipt's sums 1 to 4 from their edits.
    void SetSumms();
    void ShowChange(int result);
    void CashMove(vontel::Integer (vontel::Vontel::*method)());
    void CloseCheck();
    void CloseCheckWithKPK();
    void CloseCheckEx();
    void CloseCheckBel();
    void CheckSubTotal();
    void ExcisableOperation();
    void ShowExPayments();
    void SetStornoCaptions(bool corrections);
    // Opens the list as wide as its widest item plus 10 pixels.
    void WidenList(QComboBox* box);

    std::unique_ptr<Ui::TfmReceipt> FUi;
    std::array<vontel::Currency, 12> FSumm{};
};

} // namespace quorbin
