#pragma once
// "Изображение из файла": the driver loads a picture file into the device itself; the loaded
// lines are then printed.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmPrintImage2;
}

namespace quorbin {

class TfmPrintImage2 : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintImage2(QWidget* parent = nullptr);
    ~TfmPrintImage2() override;

private:
    void OpenFile();
    void LoadFromFile();
    void Draw();
    void DrawEx();

    std::unique_ptr<Ui::TfmPrintImage2> FUi;
};

} // namespace quorbin
