#pragma once
// "Проверка отправки данных в ОФД": how many documents still wait to be sent to the OFD.
#include "ParamPage.h"

#include <memory>

namespace Ui {
class TfmOFDExchangeState;
}

namespace pellingo {

class TfmOFDExchangeState : public TParamPage {
    Q_OBJECT
public:
    explicit TfmOFDExchangeState(QWidget* parent = nullptr);
    ~TfmOFDExchangeState() override;

    void FormShow() override;
    void Next() override;

private:
    void Refresh();

    std::unique_ptr<Ui::TfmOFDExchangeState> FUi;
};

} // namespace pellingo
