#pragma once
// "Завершение": every step done; "Далее" goes back to the connect page.
#include "ParamPage.h"

#include <memory>

namespace Ui {
class TfmFinalMessage;
}

namespace pellingo {

class TfmFinalMessage : public TParamPage {
    Q_OBJECT
public:
    explicit TfmFinalMessage(QWidget* parent = nullptr);
    ~TfmFinalMessage() override;
    void Next() override;

private:
    std::unique_ptr<Ui::TfmFinalMessage> FUi;
};

} // namespace pellingo
