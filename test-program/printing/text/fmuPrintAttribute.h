#pragma once
// "Реквизиты": one document attribute, or every attribute number 0..255.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmPrintAttribute;
}

namespace quorbin {

class TPageLoop;

class TfmPrintAttribute : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintAttribute(QWidget* parent = nullptr);
    ~TfmPrintAttribute() override;

private:
    void PrintAttribute();
    void PrintAttributes();

    std::unique_ptr<Ui::TfmPrintAttribute> FUi;

};

} // namespace quorbin
