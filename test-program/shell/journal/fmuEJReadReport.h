#pragma once
// "Чтение отчетов" of the journal: the same reports read into the memo line by line.
#include "EJPageTools.h"
#include "Page.h"

#include <memory>

namespace Ui {
class TfmEJReadReport;
}

namespace quorbin {

class TPageLoop;

class TfmEJReadReport : public TPage {
    Q_OBJECT
public:
    explicit TfmEJReadReport(QWidget* parent = nullptr);
    ~TfmEJReadReport() override;

private:
    void Read(TEJReport report);

    TPageLoop* FLoop = nullptr;
    std::unique_ptr<Ui::TfmEJReadReport> FUi;
};

} // namespace quorbin
