#pragma once
// "Буфер": the print buffer read line by line, or whole, and cleared.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmPrintBuffer;
}

namespace quorbin {

class TPageLoop;

class TfmPrintBuffer : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintBuffer(QWidget* parent = nullptr);
    ~TfmPrintBuffer() override;

private:
    void ReadLineNumber();
    void ReadLine();
    void ReadAll();
    void ClearPrintBuffer();

    std::unique_ptr<Ui::TfmPrintBuffer> FUi;
    TPageLoop* FLoop = nullptr;
};

} // namespace quorbin
