#pragma once
// "Модем": one modem parameter read or written by number or chosen from the list, or all the
// readable ones read into the memo.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmModemParam;
}

namespace quorbin {

class TfmModemParam : public TPage {
    Q_OBJECT
public:
    explicit TfmModemParam(QWidget* parent = nullptr);
    ~TfmModemParam() override;

    // Fills the parameter list and chooses its first parameter.
    void Initialize() override;
    // The stored number loads after the stored choice and would leave the list on "Выберите параметр".
    void ParamsLoaded() override;

private:
    void Read();
    void Write();
    void ReadAll();
    void ParameterChosen(int index);
    void NumberChanged();
    void ShowCharCount();

    std::unique_ptr<Ui::TfmModemParam> FUi;
    QMetaObject::Connection FNumberChange;
};

} // namespace quorbin
