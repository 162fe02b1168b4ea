/*
 * Keeps one driver object in a function-local static that InitDriver fills, DoneDriver empties and
 * Driver hands out by reference, raising common::EError when it is empty.
 */
#include "WizardDriver.h"

#include <EError.h>
#include <LangUtils.h>

#include <memory>

namespace pellingo {

namespace {

std::unique_ptr<vontel::Vontel>& Holder()
{
    static std::unique_ptr<vontel::Vontel> driver;
    return driver;
}

} // namespace

void InitDriver()
{
    if (Holder()) return;
    std::unique_ptr<vontel::Vontel> driver;
    try {
        driver = vontel::CreateVontel();
    } catch (const vontel::CreateError& e) {
        throw common::EError(common::GetRes("Не удается создать объект драйвера") + ": " + e.what());
    }
    // Set before the object is stored, so Driver() never hands out an object without this setting.
    driver->setOFDExchangeSuspended(true);
    Holder() = std::move(driver);
}

void DoneDriver() { Holder().reset(); }

bool DriverExists() { return Holder() != nullptr; }

vontel::Vontel& Driver()
{
    if (!Holder()) throw common::EError(common::GetRes("Драйвер не создан"));
    return *Holder();
}

} // namespace pellingo
