#pragma once
// "ЛУ": the driver's logical devices: adding, deleting, counting, listing, their parameters and the
// active one.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmLogicDevice;
}

namespace quorbin {

class TfmLogicDevice : public TPage {
    Q_OBJECT
public:
    explicit TfmLogicDevice(QWidget* parent = nullptr);
    ~TfmLogicDevice() override;

    void Initialize() override;

private:
    void AddLD();
    void DeleteLD();
    void GetCountLD();
    void EnumLD();
    void SetParamLD();
    void GetParamLD();
    void SetActiveLD();
    void GetActiveLD();
    void BrowseComputerClicked();
    // The form into the driver, and the driver into the form, in the driver's order.
    void WriteForm();
    void ReadForm();

    std::unique_ptr<Ui::TfmLogicDevice> FUi;
};

} // namespace quorbin
