#pragma once
// "Квил": the device generates its Quil service token, and the page shows it.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmQuil;
}

namespace quorbin {

class TfmQuil : public TPage {
    Q_OBJECT
public:
    explicit TfmQuil(QWidget* parent = nullptr);
    ~TfmQuil() override;

private:
    void GenerateToken();

    std::unique_ptr<Ui::TfmQuil> FUi;
};

} // namespace quorbin
