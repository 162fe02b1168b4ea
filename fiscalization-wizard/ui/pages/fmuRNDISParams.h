#pragma once
// "Настройки подключения RNDIS": the static address the device takes on its USB network link.
#include "ParamPage.h"

#include <memory>

namespace Ui {
class TfmRNDISParams;
}

namespace pellingo {

class TfmRNDISParams : public TParamPage {
    Q_OBJECT
public:
    explicit TfmRNDISParams(QWidget* parent = nullptr);
    ~TfmRNDISParams() override;

    void FormShow() override;
    void Next() override;

private:
    std::unique_ptr<Ui::TfmRNDISParams> FUi;
};

} // namespace pellingo
