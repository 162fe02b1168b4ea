#pragma once
// "Линия": one raw dot line given in hex, or a solid black line, printed a number of times.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmPrintLine;
}

namespace quorbin {

class TfmPrintLine : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintLine(QWidget* parent = nullptr);
    ~TfmPrintLine() override;

private:
    void PrintLine();
    void PrintBlackLine();

    std::unique_ptr<Ui::TfmPrintLine> FUi;
};

} // namespace quorbin
