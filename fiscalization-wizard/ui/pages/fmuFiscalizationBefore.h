#pragma once
// "Регистрация ККТ": the parameters gathered so far as a preview; "Далее >" runs the registration.
#include "ParamPage.h"
#include "Slip.h"

class QLabel;
class QPlainTextEdit;

namespace pellingo {

class TfmFiscalizationBefore : public TParamPage {
    Q_OBJECT
public:
    explicit TfmFiscalizationBefore(QWidget* parent = nullptr);

    void FormShow() override;
    void Next() override;

private:
    QLabel* lbl1;
    QPlainTextEdit* Memo;
    TSlip FSlip;
};

} // namespace pellingo
