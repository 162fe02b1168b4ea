#pragma once
// A text made fit to be part of a proposed file name: no folder, no drive, no device name.
#include <QString>

namespace common {

// Every character but ASCII letters and digits, '_', '-' and '.' becomes '_'; a name of dots alone
// ("." or "..") becomes underscores.
QString SafeBaseName(const QString& name);

} // namespace common
