#pragma once
// The wizard's one driver object, shared by the pages: made when the connect page is first shown,
// freed when the main window goes (after every page and every task that could still use it).
#include <Vontel.h>

namespace pellingo {

// Makes the driver object unless it exists, with the exchange with the OFD suspended. Raises
// common::EError with the reason when the driver cannot be created.
void InitDriver();
void DoneDriver();
bool DriverExists();
// The driver object; raises common::EError when there is none.
vontel::Vontel& Driver();

} // namespace pellingo
