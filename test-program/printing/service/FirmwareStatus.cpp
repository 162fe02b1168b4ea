/*
 * Formats the firmware page's status line as the status number, a comma, a space and the driver's
 * message.
 */
#include "FirmwareStatus.h"

namespace quorbin {

QString FirmwareStatusText(int status, const QString& message)
{
    return QString::number(status) + QStringLiteral(", ") + message;
}

} // namespace quorbin
