#pragma once
// "Доп. типы оплаты": the payment sums 5 to 16 that "Закрыть чек расш." sends. Made once at start
// and kept for the whole run; its edits are restored from the test program's settings when it is
// made and saved when it goes.
#include "BaseForm.h"
#include "Value.h"

#include <array>
#include <memory>

namespace Ui {
class TfmExPayments2;
}

namespace quorbin {

class TfmExPayments2 : public common::TBaseForm {
    Q_OBJECT
public:
    explicit TfmExPayments2(QWidget* parent = nullptr);
    ~TfmExPayments2() override;

    // Summ5 to Summ16, as the edits stood at the last "OK" (or when the dialog was made).
    std::array<vontel::Currency, 12> Summ{};

    // Each sum from its edit; an error names the first bad field and leaves Summ as it was.
    void UpdateObject();
    void LoadParams();
    void SaveParams();

private:
    std::unique_ptr<Ui::TfmExPayments2> FUi;
};

} // namespace quorbin
