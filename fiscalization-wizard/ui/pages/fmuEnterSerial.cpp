/*
 * Gives a device that has no serial number one, typed or scanned. FormShow asks the device whether
 * a serial is already set and locks the edit if so. The event filter on the edit turns Enter into
 * a scan conversion and drops characters that SerialKeyAllowed rejects. Next reads the device
 * again before writing, so a serial set in the meantime is reported rather than overwritten. Each
 * device access opens and closes its own connection. The next page is the Q7 register-parameters
 * page in Q7 mode, otherwise client-type selection.
 */
#include "fmuEnterSerial.h"

#include "DriverAccess.h"
#include "PageLook.h"
#include "VontelText.h"
#include "WizardDriver.h"
#include "WorkSteps.h"
#include "fmuKKTParamsQ7.h"
#include "fmuSelectClientType.h"
#include "untController.h"

#include <Application.h>
#include <Dialogs.h>
#include <QtText.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pellingo {

TfmEnterSerial::TfmEnterSerial(QWidget* parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmEnterSerial"));
    setWindowTitle(common::GetResQ("Введите заводской номер"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(24, 24, 24, 24);
    QFont big(QStringLiteral("Arial"));
    big.setPixelSize(16);
    big.setBold(true);
    edtSerial = new QLineEdit(this);
    edtSerial->setObjectName(QStringLiteral("edtSerial"));
    // Caps input at 20 characters; pasted text is cut to that length as well.
    edtSerial->setMaxLength(20);
    edtSerial->setFont(big);
    edtSerial->setMaximumWidth(320);
    // Routes the edit's key presses through eventFilter below.
    edtSerial->installEventFilter(this);
    box->addWidget(edtSerial);
    lblSerialEntered = new QLabel(common::GetResQ("Внимание! Заводской номер уже введен."), this);
    lblSerialEntered->setObjectName(QStringLiteral("lblSerialEntered"));
    lblSerialEntered->hide();
    box->addWidget(lblSerialEntered);
    box->addStretch();
}

// Opens a connection, reads the serial, and closes it again whether the read succeeds or throws.
bool TfmEnterSerial::SerialNumberEntered()
{
    vontel::Vontel& drv = Driver();
    DisconnectAtEnd disconnect(drv);
    CheckResult(drv, drv.ReadSerialNumber());
    return SerialEntered(FromVontel(drv.SerialNumber()));
}

void TfmEnterSerial::FormShow()
{
    // FEntered is cached here and decides in Next whether anything is written.
    FEntered = SerialNumberEntered();
    lblSerialEntered->setVisible(FEntered);
    EnableEdit(edtSerial, !FEntered);
    if (!FEntered) edtSerial->setFocus();
}

bool TfmEnterSerial::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the serial edit are filtered; everything else goes to the base class.
    if (watched != edtSerial || event->type() != QEvent::KeyPress) return TParamPage::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Replaces the whole text with the serial extracted from a scan, then moves the cursor to
        // the end; the key is consumed.
        edtSerial->setText(SerialFromScan(edtSerial->text()));
        edtSerial->end(false);
        return true;
    }
    // Keys without a character (arrows, Delete) move and edit as usual.
    const QString text = key->text();
    // Backspace gets through even though it produces a character.
    if (text.isEmpty() || key->key() == Qt::Key_Backspace) return false;
    // Blocks the whole key if any of its characters is rejected.
    for (QChar c : text)
        if (!SerialKeyAllowed(c)) return true;
    return false;
}

void TfmEnterSerial::Next()
{
    const QString typed = edtSerial->text();
    // Nothing is written when a serial was already present at show time or the edit is empty; the
    // page still moves on.
    if (!FEntered && !typed.isEmpty()) {
        const QString serial = SerialFromScan(typed);
        vontel::Vontel& drv = Driver();
        DisconnectAtEnd disconnect(drv);
        CheckResult(drv, drv.ReadSerialNumber());
        const QString current = FromVontel(drv.SerialNumber());
        // The device is read again here, so a serial set since FormShow triggers the warning
        // instead of a second write.
        if (!SerialEntered(current)) {
            drv.setSerialNumber(ToVontel(serial));
            CheckResult(drv, drv.SetSerialNumber());
            ShowMessage(this, common::GetResQ("Заводской номер успешно введен!\r\nПерезагрузите устройство"));
        } else {
            common::GetDialogs().ask(this, common::GetResQ("Внимание"),
                                     common::GetResQ("Заводской номер уже введен!\r\n") + current, QMessageBox::Ok,
                                     QMessageBox::Critical);
        }
    }
    Controller().NextPageClass =
        Controller().Q7Mode ? &TfmKKTParamsQ7::staticMetaObject : &TfmSelectClientType::staticMetaObject;
}

} // namespace pellingo

#include "moc_fmuEnterSerial.cpp"
