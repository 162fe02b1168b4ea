#pragma once
// The steps that fiscalization with the tax inspector's password shares between pages: the
// warnings before it and the inputs set before the call. The questions come before any input is
// sent; a "No" sends nothing more.
#include "untDriver.h"

#include <QDate>
#include <QString>

class QWidget;

namespace quorbin {

// Under CapTaxPasswordLock fiscalization cannot be undone: asks whether to go on (No is the
// default). True to go on.
bool ConfirmFiscalization(TDriver& drv, QWidget* parent);

// When the tax inspector's password entered last (EnteredTaxPassword) is not Password, asks whether
// to enter Password, as a wrong one locks the printer. underLockOnly asks only for models with
// CapTaxPasswordLock. True to go on.
bool ConfirmNI(TDriver& drv, QWidget* parent, bool underLockOnly);

// Checks the new password's text (CheckIntStr, then an integer: the conversion error), then sets
// NewPasswordTI, RNM and INN in that order.
void SetFiscalizationInputs(TDriver& drv, const QString& newPassword, const QString& rnm, const QString& inn);

// The date pickers' days and the driver's dates.
QDate ToQDate(vontel::Date date);
vontel::Date FromQDate(const QDate& date);

} // namespace quorbin
