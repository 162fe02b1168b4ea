#pragma once
// "Таджикистан": the registration number for Tajikistan, written and read back.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmTadjikistan;
}

namespace quorbin {

class TfmTadjikistan : public TPage {
    Q_OBJECT
public:
    explicit TfmTadjikistan(QWidget* parent = nullptr);
    ~TfmTadjikistan() override;

private:
    void WriteRNM();
    void ReadRNM();

    std::unique_ptr<Ui::TfmTadjikistan> FUi;
};

} // namespace quorbin
