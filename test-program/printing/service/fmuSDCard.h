#pragma once
// "SD-карта": a loader or firmware file written to the register's SD card in 128-byte blocks.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmSDCard;
}

namespace quorbin {

class TPageLoop;

class TfmSDCard : public TPage {
    Q_OBJECT
public:
    explicit TfmSDCard(QWidget* parent = nullptr);
    ~TfmSDCard() override;

private:
    void Upload(int fileType);
    void WriteFile(int fileType, const QString& fileName);

    TPageLoop* FLoop = nullptr;
    std::unique_ptr<Ui::TfmSDCard> FUi;
};

} // namespace quorbin
