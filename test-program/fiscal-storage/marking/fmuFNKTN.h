#pragma once
// "КТ": the code of a marked item sent as item code data with its marking type; a GS1 Data
// Matrix code goes as serial number and GTIN.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmFNKTN;
}

namespace quorbin {

class TfmFNKTN : public TPage {
    Q_OBJECT
public:
    explicit TfmFNKTN(QWidget* parent = nullptr);
    ~TfmFNKTN() override;

    void UpdatePage() override;

private:
    void UpdateType();
    int SelectedType() const;
    void SendItemCodeData();

    std::unique_ptr<Ui::TfmFNKTN> FUi;
};

} // namespace quorbin
