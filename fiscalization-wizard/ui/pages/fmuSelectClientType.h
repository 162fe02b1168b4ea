#pragma once
// "Выберите тип работы" of the registration data: a legal entity or a sole trader.
#include "ParamPage.h"

#include <memory>

namespace Ui {
class TfmSelectClientType;
}

namespace pellingo {

class TListChoice;

class TfmSelectClientType : public TParamPage {
    Q_OBJECT
public:
    explicit TfmSelectClientType(QWidget* parent = nullptr);
    ~TfmSelectClientType() override;

    void FormShow() override;
    void Next() override;

private:
    std::unique_ptr<Ui::TfmSelectClientType> FUi;
    TListChoice* FChoice;
};

} // namespace pellingo
