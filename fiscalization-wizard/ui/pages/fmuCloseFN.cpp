/*
 * Closes the fiscal storage's archive each time the page is shown and reports the driver's result
 * code and description. On success in Q7 mode, it reads the closing's data into FQ7Params while
 * the connection is still open, then shows the factory-code field and save button. SaveQ7 later
 * writes that stored record and the typed factory code to a file the user picks. The connection is
 * dropped when FormShow returns, so saving never talks to the device. Next returns to the home
 * page.
 */
#include "fmuCloseFN.h"

#include "DriverAccess.h"
#include "PageLook.h"
#include "VontelText.h"
#include "WizardDriver.h"
#include "WizardPages.h"
#include "untController.h"

#include <Application.h>
#include <QtText.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellingo {

TfmCloseFN::TfmCloseFN(QWidget* parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmCloseFN"));
    setWindowTitle(common::GetResQ("Закрытие архива ФН"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(24, 24, 24, 24);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(13);
    bold.setBold(true);
    lblStatus->setFont(bold);
    lblStatus->setWordWrap(true);
    box->addWidget(lblStatus);
    box->addSpacing(16);
    auto* row = new QHBoxLayout;
    lblQ7FactoryCode = new QLabel(common::GetResQ("Код завода:"), this);
    lblQ7FactoryCode->setObjectName(QStringLiteral("lblQ7FactoryCode"));
    edtQ7FactoryCode = new QLineEdit(this);
    edtQ7FactoryCode->setObjectName(QStringLiteral("edtQ7FactoryCode"));
    btnSaveQ7 = new QPushButton(common::GetResQ("Сохранить в формате Q7..."), this);
    btnSaveQ7->setObjectName(QStringLiteral("btnSaveQ7"));
    row->addWidget(lblQ7FactoryCode);
    row->addWidget(edtQ7FactoryCode);
    row->addWidget(btnSaveQ7);
    row->addStretch();
    box->addLayout(row);
    box->addStretch();
    // The Q7 controls stay hidden until a successful closing in Q7 mode reveals them.
    ShowQ7Controls(false);
    // Guarded wraps the save so a failure while saving does not escape the click handler.
    connect(btnSaveQ7, &QPushButton::clicked, this, [this] { common::Guarded([this] { SaveQ7(); }, this); });
}

void TfmCloseFN::ShowQ7Controls(bool visible)
{
    lblQ7FactoryCode->setVisible(visible);
    edtQ7FactoryCode->setVisible(visible);
    btnSaveQ7->setVisible(visible);
}

void TfmCloseFN::FormShow()
{
    // Hides the controls again first, so a failed retry does not leave the previous closing's save
    // button showing.
    ShowQ7Controls(false);
    vontel::Vontel& drv = Driver();
    // Closes the connection on every return path of FormShow, including the error return.
    DisconnectAtEnd disconnect(drv);
    const int code = drv.FNCloseFiscalMode();
    // Any nonzero code is a failure; the label then shows the code and the driver's text, e.g. "…:
    // 2, <description>", and no Q7 data is read.
    if (code != 0) {
        SetTextColor(lblStatus, Qt::red);
        lblStatus->setText(common::GetResQ("Ошибка при закрытии архива ФН: ") + QString::number(code) +
                           QStringLiteral(", ") + FromVontel(drv.ResultCodeDescription()));
        return;
    }
    SetTextColor(lblStatus, Qt::black);
    lblStatus->setText(common::GetResQ("Архив ФН успешно закрыт "));
    if (!Controller().Q7Mode) return;
    ReadQ7Params(drv);
    ShowQ7Controls(true);
}

// Fills FQ7Params from the device in a fixed order; CheckResult stops the read at the first
// failing driver call.
void TfmCloseFN::ReadQ7Params(vontel::Vontel& drv)
{
    TQ7CloseFNRec& q = FQ7Params;
    // Resets the record first, so fields left over from an earlier closing never survive into this
    // one.
    q = TQ7CloseFNRec();
    q.DocNumber = static_cast<int>(drv.DocumentNumber());
    q.FiscalSign = FromVontel(drv.FiscalSignAsString());
    // Each field is row 1 of table 18, looked up by field number and trimmed of padding.
    auto field = [&drv](int number) { return ReadTableText(drv, 18, 1, number).trimmed(); };
    q.Address = field(9);
    q.PayPlace = field(14);
    q.UserName = field(7);
    q.INN = field(2);
    q.RNM = field(3);
    q.KKTSerial = field(1);
    q.Cashier = field(8);
    q.FNSerial = field(4);
    q.FFD = ReadFFDVersion(drv);
    // The cashier's INN is always written empty in this record.
    q.CashierINN.clear();
    CheckResult(drv, drv.FNGetStatus());
    // Sets the document number read above as the key that FNFindDocument looks up; DeviceDateTime
    // is read only after that lookup.
    drv.setDocumentNumber(q.DocNumber);
    CheckResult(drv, drv.FNFindDocument());
    q.DateTime = DeviceDateTime(drv);
    CheckResult(drv, drv.FNGetCurrentSessionParams());
    q.SessionNumber = static_cast<int>(drv.SessionNumber());
}

void TfmCloseFN::SaveQ7()
{
    // The default name comes from the stored serial, the factory code typed now, and the closing's
    // date and time.
    const QString fileName =
        SaveTextFileName(this, common::GetResQ("Сохранить в формате Q7..."),
                         Q7FileName(3, FQ7Params.KKTSerial, edtQ7FactoryCode->text(), FQ7Params.DateTime));
    // An empty name means the dialog was cancelled, so nothing is written.
    if (fileName.isEmpty()) return;
    SaveQ7CloseFNReport(FQ7Params, fileName);
}

void TfmCloseFN::Next() { Controller().NextPageClass = HomePageClass(); }

} // namespace pellingo

#include "moc_fmuCloseFN.cpp"
