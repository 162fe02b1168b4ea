/*
 * Turns a port's or a client's state into the texts of one list row, one string per column, in
 * column order.
 */
#include "ListRows.h"

#include "QtText.h"

namespace halvex {

QStringList PortRowTexts(const TPortInfo& port)
{
    QStringList texts{QStringLiteral("COM %1").arg(port.PortNumber)};
    // A free port still gets five texts, so rewriting a row that was locked clears the holder's
    // columns.
    if (!port.Locked) return texts << common::GetResQ("свободен") << QString() << QString() << QString();
    return texts << common::GetResQ("занят") << QString::fromStdString(port.Locker.CompName)
                 << QString::number(port.Locker.AppPID) << QString::fromStdString(port.Locker.AppName);
}

QStringList ClientRowTexts(int index, const TClientInfo& client)
{
    return {QString::number(index + 1), QString::fromStdString(client.CompName), QString::number(client.AppPID),
            QString::fromStdString(client.AppName)};
}

} // namespace halvex
