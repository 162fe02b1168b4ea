#pragma once
// "Введите ИНН и РНМ ККТ": the user's INN and the registration number, checked against the
// device's serial number. A re-registration without a new fiscal storage shows the device's own.
#include "ParamPage.h"

#include <memory>

namespace Ui {
class TfmINN;
}

namespace pellingo {

class TfmINN : public TParamPage {
    Q_OBJECT
public:
    explicit TfmINN(QWidget* parent = nullptr);
    ~TfmINN() override;

    void FormShow() override;
    void Next() override;

private:
    std::unique_ptr<Ui::TfmINN> FUi;
};

} // namespace pellingo
