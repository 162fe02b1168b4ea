#pragma once
// The rows of page 2's value list ("name=value", split at the first "=") for what was read from
// the device: after the read, after a failed server check and after the token came.
#include "NimbarTypes.h"

#include <QStringList>

namespace nimbar {

QStringList DeviceDataLines(const TCurrentDeviceLodedData& data);
QStringList ServerCheckFailedLines(const TCurrentDeviceLodedData& data);
QStringList TokenSuccessLines(const TCurrentDeviceLodedData& data);

} // namespace nimbar
