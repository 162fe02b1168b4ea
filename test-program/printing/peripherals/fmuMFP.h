#pragma once
// "МФП": the fiscal memory module's customer code and activation permit, its preparation and
// activation, its status and the closing of its archive.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmMFP;
}

namespace quorbin {

class TfmMFP : public TPage {
    Q_OBJECT
public:
    explicit TfmMFP(QWidget* parent = nullptr);
    ~TfmMFP() override;

private:
    void GetCustomerCode();
    void SetCustomerCode();
    void GetPermitCode();
    void SetPermitCode();
    void PrepareActivization();
    void GetPrepareResult();
    void Activization();
    void GetCode3Status();
    void CloseArchive();

    std::unique_ptr<Ui::TfmMFP> FUi;
};

} // namespace quorbin
