#pragma once
// A list typed in one field: items separated by commas or blanks, double quotes keeping blanks
// inside an item ("" for a quote in it). Leading blanks are skipped; a comma right after another
// gives an empty item, a comma at the very end a trailing empty item; each item is trimmed.
#include <QString>
#include <QStringList>

namespace quorbin {

QStringList splitDelimitedList(const QString& text);

} // namespace quorbin
