#pragma once
// "Денежный ящик": opens the cash drawer of the number given.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmCashDrawer;
}

namespace quorbin {

class TfmCashDrawer : public TPage {
    Q_OBJECT
public:
    explicit TfmCashDrawer(QWidget* parent = nullptr);
    ~TfmCashDrawer() override;

private:
    void OpenDrawer();

    std::unique_ptr<Ui::TfmCashDrawer> FUi;
};

} // namespace quorbin
