#pragma once
// The test program's one driver object: created on first use, freed with the main window (or by
// the print-server page), and asked about by pages that must not create it.
#include "TDriver.h"

namespace quorbin {

// The object, created on first use through vontel::CreateVontel (so a creation hook applies).
// When creation fails, common::EError with "Ошибка создания объекта драйвера: " and the reason;
// nothing is kept, so the next call tries again.
TDriver& Driver();
// Frees the object; the next Driver() creates a new one with the driver's defaults. While a page's
// worker or loop holds the object (TDriverUse), common::EError naming that page, and nothing freed.
void FreeDriver();
bool DriverExists();

} // namespace quorbin
