#pragma once
// "Шрифты": the metrics of one or every device font, the test print of a font, a font file
// loaded into the device.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmFont;
}

namespace quorbin {

class TfmFont : public TPage {
    Q_OBJECT
public:
    explicit TfmFont(QWidget* parent = nullptr);
    ~TfmFont() override;

private:
    void GetFontMetrics();
    void GetAllFonts();
    void PrintFontTest();
    void LoadFont();

    std::unique_ptr<Ui::TfmFont> FUi;
};

} // namespace quorbin
