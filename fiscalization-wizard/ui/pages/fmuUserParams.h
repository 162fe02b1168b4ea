#pragma once
// "Настройки места установки ККТ": the user's name, the operator, the addresses, the sender's
// e-mail and the cashier's INN.
#include "ParamPage.h"

#include <memory>

namespace Ui {
class TfmUserParams;
}

namespace pellingo {

class TfmUserParams : public TParamPage {
    Q_OBJECT
public:
    explicit TfmUserParams(QWidget* parent = nullptr);
    ~TfmUserParams() override;

    void FormShow() override;
    void Next() override;

private:
    std::unique_ptr<Ui::TfmUserParams> FUi;
};

} // namespace pellingo
