#pragma once
// "Авторизация": the register's 16-byte authorization key written, rewritten or reset. The key is
// masked and never kept with the controls; a successful write clears it.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmAuthKey;
}

namespace quorbin {

class TPageLoop;

class TfmAuthKey : public TPage {
    Q_OBJECT
public:
    explicit TfmAuthKey(QWidget* parent = nullptr);
    ~TfmAuthKey() override;

private:
    void WriteKey(bool rewrite);
    std::unique_ptr<Ui::TfmAuthKey> FUi;
};

} // namespace quorbin
