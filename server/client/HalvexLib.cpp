/*
 * Parses each of the two identifier texts once, on first use, and returns the shared result.
 */
#include "HalvexLib.h"

namespace halvex {

const TGuid& HalvexClassID()
{
    static const TGuid id = *TGuid::Parse(kHalvexClassIDText);
    return id;
}

const TGuid& ServerWindowClassID()
{
    static const TGuid id = *TGuid::Parse(kServerWindowClassIDText);
    return id;
}

} // namespace halvex
