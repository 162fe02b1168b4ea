#pragma once
// "Выберите тип подключения к ОФД": Ethernet, Wi-Fi or RNDIS.
#include "ParamPage.h"

#include <memory>

namespace Ui {
class TfmSelectNetType;
}

namespace pellingo {

class TListChoice;

class TfmSelectNetType : public TParamPage {
    Q_OBJECT
public:
    explicit TfmSelectNetType(QWidget* parent = nullptr);
    ~TfmSelectNetType() override;

    void FormShow() override;
    void Next() override;

private:
    std::unique_ptr<Ui::TfmSelectNetType> FUi;
    TListChoice* FChoice;
};

} // namespace pellingo
