#pragma once
// The settings file beside the program ("*.zvk", the first by name): ten lines of UTF-8 that pre-fill
// the pages and, with line 10 at 1, let the wizard run unattended.
#include "NimbarTypes.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace nimbar {

inline const QString kSettingsFileMask = QStringLiteral("*.zvk");

// Why a settings file is faulty: its first wrong line (counted from 1; 0 = the file could not be
// read) and what is wrong with it, for the user.
struct TSettingsFileFault {
    int line = 0;
    QString text;
};

// The record of a sound file (Enabled set); nothing for a faulty one, with its fault in fault when
// given. A byte-order mark is skipped, lines are trimmed, lines after the tenth are ignored.
std::optional<TSettingRecord> ParseSettingsFile(const QByteArray& bytes, TSettingsFileFault* fault = nullptr);

// The message of a faulty file: its path, what is wrong and where, the format of its ten lines and
// what to do.
QString FaultySettingsFileMessage(const QString& path, const TSettingsFileFault& fault);

} // namespace nimbar
