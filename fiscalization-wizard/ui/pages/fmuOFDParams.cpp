/*
 * Edits the OFD's server, port, name, site, INN and tax office site. FormShow fills each edit from
 * the controller's registration parameters, or from a device table when that parameter is empty or
 * zero; the server and port are filled only when OFD exchange is enabled. The two file buttons
 * move the six values between the edits and an XML template through TOFDTemplate. Next passes the
 * edits to ApplyOFDInput and picks the next page by the controller's mode.
 */
#include "fmuOFDParams.h"

#include "DriverAccess.h"
#include "PageLook.h"
#include "RegDataInput.h"
#include "WizardDriver.h"
#include "fmuSelectNetType.h"
#include "fmuUserParams.h"
#include "ui_fmuOFDParams.h"
#include "untController.h"

#include <Application.h>
#include <Dialogs.h>
#include <QtText.h>
#include <SaveFile.h>

#include <QDir>

namespace pellingo {

namespace {

// The open and save dialogs share this filter, which lists XML files first and then any file;
// "xml" is passed beside it as the default suffix.
const QString kFilter = QStringLiteral("*.xml (*.xml);;*.* (*)");

} // namespace

TfmOFDParams::TfmOFDParams(QWidget* parent) : TParamPage(parent), FUi(std::make_unique<Ui::TfmOFDParams>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("fmOFDParams"));
    setWindowTitle(common::GetResQ("Настройки ОФД"));
    DigitsOnly(FUi->edtINNOFD);
    connect(FUi->btnOpenFile, &QPushButton::clicked, this, [this] { common::Guarded([this] { OpenFile(); }, this); });
    connect(FUi->btnSaveFile, &QPushButton::clicked, this, [this] { common::Guarded([this] { SaveFile(); }, this); });
}

TfmOFDParams::~TfmOFDParams() = default;

TOFDTemplate TfmOFDParams::Edits() const
{
    // The braces fill TOFDTemplate in order, so this list must keep its member order. SetEdits and
    // Next read the members back by name.
    return {FUi->edtOFDServer->text(), FUi->edtOFDPort->text(),  FUi->edtOFDName->text(),
            FUi->edtOFDUrl->text(),    FUi->edtINNOFD->text(),   FUi->edtTaxOfficeURL->text()};
}

void TfmOFDParams::SetEdits(const TOFDTemplate& v)
{
    FUi->edtOFDServer->setText(v.OFDServer);
    FUi->edtOFDPort->setText(v.OFDPort);
    FUi->edtOFDName->setText(v.OFDName);
    FUi->edtOFDUrl->setText(v.OFDUrl);
    FUi->edtINNOFD->setText(v.INNOFD);
    FUi->edtTaxOfficeURL->setText(v.TaxOfficeURL);
}

void TfmOFDParams::FormShow()
{
    const TRegParams& p = Controller().RegParams;
    // With OFD exchange off, the server and port edits are disabled, and the block below leaves
    // their text as it was.
    EnableEdit(FUi->edtOFDServer, p.OFDEnabled);
    EnableEdit(FUi->edtOFDPort, p.OFDEnabled);
    vontel::Vontel& drv = Driver();
    DisconnectAtEnd disconnect(drv);
    if (p.OFDEnabled) {
        FUi->edtOFDServer->setText(!p.OFDServer.isEmpty() ? p.OFDServer : ReadTableText(drv, 19, 1, 1));
        // A port of 0 in the parameters counts as unset, so the port stored in the device is shown
        // instead.
        FUi->edtOFDPort->setText(QString::number(p.OFDPort != 0 ? p.OFDPort : ReadTableValue(drv, 19, 1, 2)));
    }
    FUi->edtOFDName->setText(!p.OFDName.isEmpty() ? p.OFDName : ReadTableText(drv, 18, 1, 10));
    FUi->edtOFDUrl->setText(!p.OFDUrl.isEmpty() ? p.OFDUrl : ReadTableText(drv, 18, 1, 11));
    FUi->edtINNOFD->setText(!p.OFDINN.isEmpty() ? p.OFDINN : ReadTableText(drv, 18, 1, 12));
    FUi->edtTaxOfficeURL->setText(!p.TaxOfficeURL.isEmpty() ? p.TaxOfficeURL : ReadTableText(drv, 18, 1, 13));
}

void TfmOFDParams::OpenFile()
{
    const QString fileName = common::GetDialogs().openFileName(this, common::GetResQ("Открыть шаблон..."),
                                                               QDir::currentPath(), kFilter, QStringLiteral("xml"));
    if (fileName.isEmpty()) return;
    // When LoadOFDTemplate returns no value, the edits keep what they held.
    if (const auto values = LoadOFDTemplate(fileName)) SetEdits(*values);
}

void TfmOFDParams::SaveFile()
{
    const QString fileName = common::AskSaveFileName(
        this, {common::GetResQ("Сохранить шаблон..."), QDir::currentPath(), kFilter, QStringLiteral("xml")});
    if (fileName.isEmpty()) return;
    SaveOFDTemplate(fileName, Edits());
}

void TfmOFDParams::Next()
{
    TRegParams& p = Controller().RegParams;
    const TOFDTemplate e = Edits();
    // The six texts go in the same order as the edits, together with the OFD flag. p is passed by
    // reference, and the block below writes p.OFDServer and p.OFDPort as they stand after this
    // call.
    ApplyOFDInput({e.OFDServer, e.OFDPort, e.OFDName, e.OFDUrl, e.INNOFD, e.TaxOfficeURL}, p.OFDEnabled, p);
    if (Controller().IsOFDSettingMode) {
        // The route ends by checking that the documents reach this OFD, so its address is written
        // now; the other OFD values wait for a registration.
        if (p.OFDEnabled) {
            vontel::Vontel& drv = Driver();
            DisconnectAtEnd disconnect(drv);
            WriteTableStr(drv, 19, 1, 1, p.OFDServer);
            WriteTableValue(drv, 19, 1, 2, p.OFDPort);
        }
        Controller().NextPageClass = &TfmSelectNetType::staticMetaObject;
    } else {
        Controller().NextPageClass = &TfmUserParams::staticMetaObject;
    }
}

} // namespace pellingo

#include "moc_fmuOFDParams.cpp"
