#pragma once
// "2D штрихкод": a file's data loaded into the device in 64-byte blocks, then printed as a 2D barcode
// with five parameters whose captions depend on the type.
#include "Page.h"

#include <memory>
#include <string>

namespace Ui {
class Tfm2DBarcode;
}

namespace quorbin {

class Tfm2DBarcode : public TPage {
    Q_OBJECT
public:
    explicit Tfm2DBarcode(QWidget* parent = nullptr);
    ~Tfm2DBarcode() override;

    // Shows a file's data as if opened (what "Открыть файл" does after reading it).
    void SetData(std::string data);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OpenFile();
    void LoadData();
    void PrintBarcode();
    // The five captions of the selected type.
    void UpdateCaptions();

    std::unique_ptr<Ui::Tfm2DBarcode> FUi;
    std::string FData; // the file's bytes, one character per byte
};

} // namespace quorbin
