#pragma once
// The firmware update's status as "Состояние обновления:" shows it.
#include <QString>

namespace quorbin {

// 1 while the update runs.
inline constexpr int kFirmwareUpdating = 1;
// "<status>, <message>".
QString FirmwareStatusText(int status, const QString& message);

} // namespace quorbin
