#pragma once
// "Закрытие архива ФН": showing the page closes the fiscal storage's archive; in Q7 mode the
// closing's data are kept for the chain's report file.
#include "ParamPage.h"
#include "Q7File.h"

#include <Vontel.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pellingo {

class TfmCloseFN : public TParamPage {
    Q_OBJECT
public:
    explicit TfmCloseFN(QWidget* parent = nullptr);

    void FormShow() override;
    void Next() override;
    void SaveQ7();

private:
    void ShowQ7Controls(bool visible);
    // The closing's data for the chain, read while the connection is still open.
    void ReadQ7Params(vontel::Vontel& drv);

    QLabel* lblStatus;
    QLabel* lblQ7FactoryCode;
    QLineEdit* edtQ7FactoryCode;
    QPushButton* btnSaveQ7;
    TQ7CloseFNRec FQ7Params;
};

} // namespace pellingo
