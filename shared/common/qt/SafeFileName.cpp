/*
 * Maps each character to itself or '_', keeping the length.
 */
#include "SafeFileName.h"

namespace common {

QString SafeBaseName(const QString& name)
{
    QString safe;
    safe.reserve(name.size());
    for (QChar c : name) {
        const bool keep = (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'_' || c == u'-' || c == u'.';
        safe += keep ? c : QChar(u'_');
    }
    // Dots alone would name a folder; an empty name, with zero dots, stays empty.
    if (!safe.isEmpty() && safe.count(u'.') == safe.size()) safe.fill(u'_');
    return safe;
}

} // namespace common
