#include "untDriver.h"

#include "ConnectionStore.h"
#include "DriverUse.h"
#include "EError.h"
#include "LangUtils.h"

#include <memory>
#include <mutex>

namespace quorbin {

namespace {
// Worker threads ask for the object too; the lock covers creating and freeing the reference only.
std::mutex gMutex;
std::unique_ptr<TDriver> gDriver;
} // namespace

TDriver& Driver()
{
    std::lock_guard lock(gMutex);
    if (!gDriver) {
        try {
            gDriver = vontel::CreateVontel<TDriver>();
            // The connection set up in the last run.
            gDriver->keepConnection(vontel::DefaultConnectionFile());
        } catch (const std::exception& e) {
            throw common::EError(common::GetRes("Ошибка создания объекта драйвера: ") + e.what());
        }
    }
    return *gDriver;
}

void FreeDriver()
{
    if (const auto holder = TDriverUse::AnyHolder()) {
        std::string text = common::GetRes("Нельзя удалить драйвер, пока с ним работает страница \"%s\"");
        if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, *holder);
        throw common::EError(text);
    }
    std::unique_ptr<TDriver> old;
    {
        std::lock_guard lock(gMutex);
        old = std::move(gDriver);
    }
}

bool DriverExists()
{
    std::lock_guard lock(gMutex);
    return gDriver != nullptr;
}

} // namespace quorbin
