#pragma once
// "Документы" of the journal: a document by its KPK number, read into the memo or printed.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmEJDocument;
}

namespace quorbin {

class TPageLoop;

class TfmEJDocument : public TPage {
    Q_OBJECT
public:
    explicit TfmEJDocument(QWidget* parent = nullptr);
    ~TfmEJDocument() override;

private:
    void GetDocument();
    void PrintDocument();

    TPageLoop* FLoop = nullptr;
    std::unique_ptr<Ui::TfmEJDocument> FUi;
};

} // namespace quorbin
