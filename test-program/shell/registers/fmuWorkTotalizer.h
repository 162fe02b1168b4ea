#pragma once
// "Операционные регистры": every operation register, until the device has no more.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmWorkTotalizer;
}

namespace quorbin {

class TPageLoop;

class TfmWorkTotalizer : public TPage {
    Q_OBJECT
public:
    explicit TfmWorkTotalizer(QWidget* parent = nullptr);
    ~TfmWorkTotalizer() override;

private:
    void ReadAll();

    std::unique_ptr<Ui::TfmWorkTotalizer> FUi;
    TPageLoop* FLoop;
};

} // namespace quorbin
