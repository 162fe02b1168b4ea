/*
 * Maps a bool to one of two GetRes resource texts.
 */
#include "untTypes.h"

#include "LangUtils.h"

namespace common {

std::string BoolToYesNo(bool value)
{
    return value ? GetRes("[да]") : GetRes("[нет]");
}

} // namespace common
