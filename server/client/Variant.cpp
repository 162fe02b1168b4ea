/*
 * Maps the index of the held alternative to its wire tag; monostate gives Empty.
 */
#include "Variant.h"

namespace halvex {

TVarType TVariant::Type() const
{
    switch (Value.index()) {
    case 1: return TVarType::Int32;
    case 2: return TVarType::Text;
    case 3: return TVarType::Bool;
    default: return TVarType::Empty;
    }
}

} // namespace halvex
