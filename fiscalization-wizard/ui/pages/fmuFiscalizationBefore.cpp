/*
 * Shows the registration parameters gathered so far as a slip preview before anything is written.
 * FormShow reads the register's and fiscal storage's serials into RegParams and renders the
 * preview. Next writes RegParams to the device and moves on to the page that shows the result.
 * Each step opens and closes its own connection.
 */
#include "fmuFiscalizationBefore.h"

#include "DriverAccess.h"
#include "RegReport.h"
#include "Registration.h"
#include "VontelText.h"
#include "WizardDriver.h"
#include "fmuFiscalizationInfo.h"
#include "untController.h"

#include <QtText.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace pellingo {

// FSlip is built once here, so the member is valid before the first show.
TfmFiscalizationBefore::TfmFiscalizationBefore(QWidget* parent) : TParamPage(parent), FSlip(MakePreviewSlip())
{
    setObjectName(QStringLiteral("fmFiscalizationBefore"));
    setWindowTitle(common::GetResQ("Регистрация ККТ"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(16, 16, 16, 16);
    lbl1 = new QLabel(this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    box->addWidget(lbl1);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(15);
    Memo->setFont(mono);
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->addWidget(Memo, 1);
}

void TfmFiscalizationBefore::FormShow()
{
    TRegParams& p = Controller().RegParams;
    lbl1->setText(p.FirstTime ? common::GetResQ("Будет произведена регистрация ККТ со следующими параметрами:")
                              : common::GetResQ("Будет произведена перерегистрация ККТ со следующими параметрами:"));
    vontel::Vontel& drv = Driver();
    {
        DisconnectAtEnd disconnect(drv);
        CheckResult(drv, drv.ReadSerialNumber());
        // Both serials are read through SerialNumber, so the register's serial must be copied
        // before FNGetSerial replaces it.
        p.KKTSerial = FromVontel(drv.SerialNumber());
        CheckResult(drv, drv.FNGetSerial());
        p.FNSerial = FromVontel(drv.SerialNumber());
    }
    // A fresh slip on each show keeps earlier previews from piling up.
    FSlip = MakePreviewSlip();
    PrintRegReport(FSlip, p, false);
    Memo->setPlainText(FSlip.Text());
}

void TfmFiscalizationBefore::Next()
{
    vontel::Vontel& drv = Driver();
    {
        DisconnectAtEnd disconnect(drv);
        // Writes every registration parameter in one call; if it throws, NextPageClass is not set.
        WriteRegParams(drv, Controller().RegParams);
    }
    Controller().NextPageClass = &TfmFiscalizationInfo::staticMetaObject;
}

} // namespace pellingo

#include "moc_fmuFiscalizationBefore.cpp"
