#pragma once
// "Презентер": the receipt presenter: output modes, the shutter and its two paper sensors.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmPresenter;
}

namespace quorbin {

class TfmPresenter : public TPage {
    Q_OBJECT
public:
    explicit TfmPresenter(QWidget* parent = nullptr);
    ~TfmPresenter() override;

private:
    void OutputReceipt(int type);
    void OpenScreen();
    void CloseScreen();
    void GetECRStatus();

    std::unique_ptr<Ui::TfmPresenter> FUi;
};

} // namespace quorbin
