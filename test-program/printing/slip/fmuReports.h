#pragma once
// "Отчеты": the session and report buttons; each calls one method and checks nothing, the result
// panel tells how it went.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmReports;
}

namespace quorbin {

class TfmReports : public TPage {
    Q_OBJECT
public:
    explicit TfmReports(QWidget* parent = nullptr);
    ~TfmReports() override;

private:
    std::unique_ptr<Ui::TfmReports> FUi;
};

} // namespace quorbin
