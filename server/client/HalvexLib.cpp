#include "HalvexLib.h"

namespace halvex {

const TGuid& HalvexClassID()
{
    static const TGuid id = *TGuid::Parse(kHalvexClassIDText);
    return id;
}

} // namespace halvex
