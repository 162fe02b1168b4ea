#pragma once
// The C library's locale for the scope, set as a Qt program's start sets it from the environment
// (setlocale LC_ALL); the one it replaced comes back at the end. Every test main takes the
// environment's (make test: ru_RU.UTF-8); a test that needs a given one takes it here.
#include <clocale>
#include <string>

namespace lorvik::testing {

// The locale of an operator's computer in Russia: decimal comma.
inline constexpr const char* kRussianLocale = "ru_RU.UTF-8";

class ScopedCLocale {
public:
    explicit ScopedCLocale(const char* name)
    {
        const char* current = std::setlocale(LC_ALL, nullptr);
        FPrevious = current ? current : "C";
        FActive = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedCLocale() { std::setlocale(LC_ALL, FPrevious.c_str()); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

    // False when the machine lacks the locale (scripts/install-deps generates ru_RU.UTF-8).
    bool Active() const { return FActive; }

private:
    std::string FPrevious;
    bool FActive = false;
};

} // namespace lorvik::testing
