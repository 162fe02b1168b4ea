#pragma once
// The settings file beside the program ("*.zvk", the first by name): ten lines of UTF-8 that pre-fill
// the pages and, with line 10 at 1, let the wizard run unattended.
#include "NimbarTypes.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace nimbar {

inline const QString kSettingsFileMask = QStringLiteral("*.zvk");

// The record of a sound file (Enabled set); nothing for a faulty one. A byte-order mark is skipped,
// lines are trimmed, lines after the tenth are ignored.
std::optional<TSettingRecord> ParseSettingsFile(const QByteArray& bytes);

// The message of a faulty file: its path, the format of its ten lines and what to do.
QString FaultySettingsFileMessage(const QString& path);

} // namespace nimbar
