#pragma once
// "Доп. типы оплаты": the payment sums 3 to 13 that "Закрытие чека расширенное v2" sends. Made once
// at start and kept for the whole run; its edits are restored from the test program's settings
// when it is made and saved when it goes. Only "OK" takes the edits; closing it another way keeps
// the sums of the last reading.
#include "BaseForm.h"
#include "Value.h"

#include <array>
#include <memory>

namespace Ui {
class TfmExPayments;
}

namespace quorbin {

class TfmExPayments : public common::TBaseForm {
    Q_OBJECT
public:
    explicit TfmExPayments(QWidget* parent = nullptr);
    ~TfmExPayments() override;

    // Summ3 to Summ13.
    std::array<vontel::Currency, 11> Summ{};

    // Each sum from its edit; an error names the first bad field and leaves Summ as it was.
    void UpdateObject();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TfmExPayments> FUi;
};

} // namespace quorbin
