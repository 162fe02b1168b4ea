#include "fmuAuthKey.h"

#include "ControlParams.h"
#include "FormRegistry.h"
#include "ui_fmuAuthKey.h"
#include "untDriver.h"

namespace quorbin {

TfmAuthKey::TfmAuthKey(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmAuthKey>())
{
    FUi->setupUi(this);
    // A key is a secret: masked, and not kept with the other controls between runs.
    FUi->edtAuthKey->setEchoMode(QLineEdit::Password);
    common::ExcludeFromPersistence(FUi->edtAuthKey);
    connect(FUi->btnWriteAuthKey, &QPushButton::clicked, this, [this] { PageOperation([this] { WriteKey(false); }); });
    connect(FUi->btnRewriteAuthKey, &QPushButton::clicked, this, [this] { PageOperation([this] { WriteKey(true); }); });
    connect(FUi->btnResetAuthKey, &QPushButton::clicked, this, [this] { PageOperation([] { Driver().ResetAuthKey(); }); });
}

TfmAuthKey::~TfmAuthKey() = default;

void TfmAuthKey::WriteKey(bool rewrite)
{
    TDriver& drv = Driver();
    drv.setAuthKey(FUi->edtAuthKey->text().toStdU16String());
    const vontel::Integer code = rewrite ? drv.RewriteAuthKey() : drv.WriteAuthKey();
    // The driver keeps no copy of the key once it is written.
    drv.setAuthKey({});
    if (code == 0) FUi->edtAuthKey->clear();
}

QUORBIN_REGISTER_PAGE(TfmAuthKey)

} // namespace quorbin

#include "moc_fmuAuthKey.cpp"
