#pragma once
// "Подпись текста" of Paxmo-K: a whole text signed by the register in blocks of 245 characters.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmPaxmoText;
}

namespace quorbin {

class TfmPaxmoText : public TPage {
    Q_OBJECT
public:
    explicit TfmPaxmoText(QWidget* parent = nullptr);
    ~TfmPaxmoText() override;

    // Shows the length of the text.
    void UpdatePage() override;

private:
    void CreateMac();

    std::unique_ptr<Ui::TfmPaxmoText> FUi;
};

} // namespace quorbin
