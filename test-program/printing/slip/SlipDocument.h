#pragma once
// The slip document's steps that several pages share: moving the first line of the next block, and
// the full test slip of "Печать".
#include "TDriver.h"

namespace quorbin {

// OperationBlockFirstString := OperationBlockFirstString (as the driver holds it) + lines.
void AdvanceBlock(TDriver& drv, vontel::Integer lines);

// The full test slip: clear the buffer, two non-fiscal lines, the standard open, registration,
// discount, charge and close, each block placed after the one before, then print it all. A failed
// step ends it (TDriver::Check); the first line of the next block stays where it got to.
void PrintTestSlip(TDriver& drv);

} // namespace quorbin
