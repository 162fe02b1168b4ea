#pragma once
// The in-process virtual register's reports about its database (one refused and moved aside, a
// change not saved), for a program to show; they are in the user's language.
#include <functional>
#include <string>

namespace vontel {

// Each report goes to report; an empty report sends them to the error output again.
void SetVirtualRegisterReporter(std::function<void(const std::string& message)> report);

} // namespace vontel
