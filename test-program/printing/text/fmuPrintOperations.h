#pragma once
// "Операции": paper feed, cut, continue printing, the technological test run, the journal ribbon.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmPrintOperations;
}

namespace quorbin {

class TPageLoop;

class TfmPrintOperations : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintOperations(QWidget* parent = nullptr);
    ~TfmPrintOperations() override;

private:
    void FeedDocument();
    void RunTest();
    void InterruptTest();
    void CutCheck();
    void ContinuePrint();
    void JournalOperation();

    std::unique_ptr<Ui::TfmPrintOperations> FUi;

};

} // namespace quorbin
