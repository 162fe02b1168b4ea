#pragma once
// The in-process virtual register's reports about its files (a state file refused and moved aside),
// for a program to show.
#include <functional>
#include <string>

namespace vontel {

// Each report goes to report, led by a line in the user's language; an empty report sends them to
// the error output again.
void SetVirtualRegisterReporter(std::function<void(const std::string& message)> report);

} // namespace vontel
