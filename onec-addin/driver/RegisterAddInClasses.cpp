// The library's main block: registers the equipment-driver object under this build's name.
#include "Extention30.h"
#include "Vontel1C30.h"

namespace {

struct TRegisterAddInClasses {
    TRegisterAddInClasses() noexcept
    {
        try {
            pindrel::TExtention30::Register(pindrel::ClassRegList(), pindrel::PINDREL_VARIANT,
                                            [] { return vontel::CreateVontel1C30(); });
        } catch (...) {
            // Nothing may escape while the host loads the library; it then finds no class.
        }
    }
} registerAddInClasses;

} // namespace
