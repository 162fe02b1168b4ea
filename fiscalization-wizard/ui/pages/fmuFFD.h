#pragma once
// "Версия ФФД": the format version of fiscal documents, preselected from the device.
#include "ParamPage.h"

#include <memory>

namespace Ui {
class TfmFFD;
}

namespace pellingo {

class TfmFFD : public TParamPage {
    Q_OBJECT
public:
    explicit TfmFFD(QWidget* parent = nullptr);
    ~TfmFFD() override;

    void FormShow() override;
    void Next() override;

private:
    std::unique_ptr<Ui::TfmFFD> FUi;
};

} // namespace pellingo
