#pragma once
// The readings in pieces the register holds, one of each kind (vontel::Reading, Readings.h gives
// the methods of each): the call that begins one numbers it, and every later call of it names the
// number its caller was given. A call naming a reading that another caller's request has replaced
// since is refused, so it is never given pieces of the other reading, nor its end.
#include "Handlers.h"

namespace emu {

// Begins a reading of the call's kind in place of the one held: its number goes into the answer.
void BeginReading(Call& c);
// Whether the call names the reading held of its kind.
bool OwnReading(const Call& c);
// 0 when the call goes on with the reading held of its kind (own) or names none (the caller has
// begun none, or its own ended). A call naming one replaced since is refused with the refusal of a
// command the unit's state does not allow (the journal's 0xA4, else 0x73), never a code a reading
// ends with (169, 8, 52), and with why and the number 0 in its answer.
vontel::Integer NamedReading(Call& c, bool& own);
// The caller's reading is over (given whole, interrupted): the answer brings the number 0.
void EndReading(Call& c);

} // namespace emu
