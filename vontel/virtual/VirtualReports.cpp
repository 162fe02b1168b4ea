/*
 * Hands the program's reporter on to the virtual register's state-file reporting, passing an empty
 * one on as empty.
 */
#include "VirtualReports.h"

#include "RegisterReports.h"

namespace vontel {

void SetVirtualRegisterReporter(std::function<void(const std::string& message)> report)
{
    if (!report) {
        emu::SetStateFileReporter({});
        return;
    }
    emu::SetStateFileReporter(std::move(report));
}

} // namespace vontel
