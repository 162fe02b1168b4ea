/*
 * Questions and inputs shared by the fiscalization pages. The confirmations ask Yes/No through the
 * common dialogs, with translated lines joined by CRLF. SetFiscalizationInputs checks the new
 * password text and sets the driver properties, and callers use it only after every question got a
 * Yes. The date helpers convert between the driver's dates and QDate for the pickers.
 */
#include "Fiscalization.h"

#include "Dialogs.h"
#include "QtText.h"
#include "untUtil.h"


namespace quorbin {

namespace {

// The boxes' texts are translated line by line.
const QString kLineBreak = QStringLiteral("\r\n");

QString Attention()
{
    return common::GetResQ("Внимание!");
}

} // namespace

bool ConfirmFiscalization(TDriver& drv, QWidget* parent)
{
    // A model without the tax-password lock needs no question, so fiscalization goes on.
    if (!drv.CapTaxPasswordLock()) return true;
    const auto answer = common::GetDialogs().ask(
        parent, Attention(),
        common::GetResQ("Фискализацию аппарата нельзя отменить.") + kLineBreak + common::GetResQ("Вы хотите продолжить?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

bool ConfirmNI(TDriver& drv, QWidget* parent, bool underLockOnly)
{
    if (underLockOnly && !drv.CapTaxPasswordLock()) return true;
    // When the password last entered already equals Password, entering it again cannot lock the
    // printer, so nothing is asked.
    if (drv.EnteredTaxPassword() == drv.Password()) return true;
    const QString text =
        common::GetResQ("Будет введен пароль налогового инспектора (%d)").replace(QStringLiteral("%d"), QString::number(drv.Password())) +
        kLineBreak + common::GetResQ("В случае ошибки принтер будет заблокирован до ввода правильного пароля.") + kLineBreak +
        common::GetResQ("Продолжить?");
    return common::GetDialogs().ask(parent, Attention(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
                                    QMessageBox::Yes) == QMessageBox::Yes;
}

void SetFiscalizationInputs(TDriver& drv, const QString& newPassword, const QString& rnm, const QString& inn)
{
    // The text is checked and converted before any property is set, so bad input raises its error
    // with the driver untouched.
    common::CheckIntStr(newPassword.toStdString(), common::GetRes("Новый пароль НИ"));
    const vontel::Integer password = StrToInt(newPassword.toStdU16String());
    drv.setNewPasswordTI(password);
    drv.setRNM(rnm.toStdU16String());
    drv.setINN(inn.toStdU16String());
}

QDate ToQDate(vontel::Date date)
{
    int y, m, d, hh, mm, ss;
    // Only the day survives; the time parts are read and dropped.
    vontel::DateToParts(date, y, m, d, hh, mm, ss);
    return QDate(y, m, d);
}

vontel::Date FromQDate(const QDate& date)
{
    return vontel::DateFromParts(date.year(), date.month(), date.day());
}

} // namespace quorbin
