#include "VirtualReports.h"

#include "LangUtils.h"
#include "StateFileGuard.h"

namespace vontel {

void SetVirtualRegisterReporter(std::function<void(const std::string& message)> report)
{
    if (!report) {
        emu::SetStateFileReporter({});
        return;
    }
    emu::SetStateFileReporter([report = std::move(report)](const std::string& message) {
        report(common::GetRes("Виртуальная ККТ не прочитала сохраненное состояние и начинает с заводских настроек.") +
               "\n\n" + message);
    });
}

} // namespace vontel
