#pragma once
// The editor's integer texts as the driver's values; amounts and numbers go through the page's
// field rule (FieldNumbers.h).
#include "Value.h"

#include <QString>

namespace quorbin {

// StrToInt of the text with the blanks around it removed.
vontel::Integer TrimmedInt(const QString& text);

} // namespace quorbin
