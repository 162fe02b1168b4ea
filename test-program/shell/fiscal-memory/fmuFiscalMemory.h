#pragma once
// "ФП": the sums of the fiscal memory's records, its last record, its initialization and check.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmFiscalMemory;
}

namespace quorbin {

class TfmFiscalMemory : public TPage {
    Q_OBJECT
public:
    explicit TfmFiscalMemory(QWidget* parent = nullptr);
    ~TfmFiscalMemory() override;

private:
    void GetFMRecordsSum();
    void GetLastFMRecordDate();
    void InitFM();
    void CheckFM();

    std::unique_ptr<Ui::TfmFiscalMemory> FUi;
};

} // namespace quorbin
