/*
 * Declares the loader page. Its one private handler is wired to the button in the constructor, and
 * the generated form is owned through FUi.
 */
#pragma once
// "Загрузчик": the loader's version.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmLoader;
}

namespace quorbin {

class TPageLoop;

class TfmLoader : public TPage {
    Q_OBJECT
public:
    explicit TfmLoader(QWidget* parent = nullptr);
    ~TfmLoader() override;

private:
    void ReadLoaderVersion();
    std::unique_ptr<Ui::TfmLoader> FUi;
};

} // namespace quorbin
