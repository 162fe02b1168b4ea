#pragma once
// "Дата и время": the device clock set from the pickers or from the computer's clock.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmDateTime;
}

namespace quorbin {

class TfmDateTime : public TPage {
    Q_OBJECT
public:
    explicit TfmDateTime(QWidget* parent = nullptr);
    ~TfmDateTime() override;

private:
    void SetDate();
    void ConfirmDate();
    void SetTime();
    void SetCurrentDateTime();
    void ShowComputerTime();

    std::unique_ptr<Ui::TfmDateTime> FUi;
};

} // namespace quorbin
