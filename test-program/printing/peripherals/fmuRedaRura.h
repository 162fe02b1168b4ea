#pragma once
// "RedaRura": the description of an error code.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmRedaRura;
}

namespace quorbin {

class TfmRedaRura : public TPage {
    Q_OBJECT
public:
    explicit TfmRedaRura(QWidget* parent = nullptr);
    ~TfmRedaRura() override;

private:
    void ReadErrorDescription();

    std::unique_ptr<Ui::TfmRedaRura> FUi;
};

} // namespace quorbin
