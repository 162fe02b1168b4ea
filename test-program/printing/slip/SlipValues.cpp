/*
 * Trims surrounding whitespace before StrToInt, so " 24 " reads as 24.
 */
#include "SlipValues.h"

#include "TDriver.h"

namespace quorbin {

vontel::Integer TrimmedInt(const QString& text)
{
    return StrToInt(text.trimmed().toStdU16String());
}

} // namespace quorbin
