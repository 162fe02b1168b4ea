#pragma once
// "Печать отчетов" of the journal: department and session reports over sessions or dates, printed.
#include "EJPageTools.h"
#include "Page.h"

#include <memory>

namespace Ui {
class TfmEJPrintReport;
}

namespace quorbin {

class TPageLoop;

class TfmEJPrintReport : public TPage {
    Q_OBJECT
public:
    explicit TfmEJPrintReport(QWidget* parent = nullptr);
    ~TfmEJPrintReport() override;

private:
    void Print(TEJReport report);
    std::unique_ptr<Ui::TfmEJPrintReport> FUi;
};

} // namespace quorbin
