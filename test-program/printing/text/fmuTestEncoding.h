#pragma once
// "Кодировки": the memo filled with character tables (or a file) and printed line by line.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmTestEncoding;
}

namespace quorbin {

class TPageLoop;

class TfmTestEncoding : public TPage {
    Q_OBJECT
public:
    explicit TfmTestEncoding(QWidget* parent = nullptr);
    ~TfmTestEncoding() override;

    void UpdatePage() override;

private:
    void Print();
    void Fill(const QStringList& lines);
    void ChooseFont();

    std::unique_ptr<Ui::TfmTestEncoding> FUi;
    TPageLoop* FLoop = nullptr;
};

} // namespace quorbin
