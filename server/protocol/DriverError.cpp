#include "DriverError.h"

#include "LangUtils.h"
#include "Utf8.h"

namespace halvex {

namespace {

// Marks a text for the catalogue without translating it here.
constexpr const char* tr_noop(const char* text) { return text; }

struct CodeText {
    std::int32_t code;
    const char* text;
};

// The first letter of "СOM" is the Cyrillic capital Es; "OM" are Latin letters, as the device
// layer has always reported them.
constexpr CodeText kCodeTexts[] = {
    {kErrNoConnection, tr_noop("Нет связи")},
    {kErrPortUnavailable, tr_noop("СOM порт недоступен")},
    {kErrPortBusy, tr_noop("СOM порт занят другим приложением")},
};

} // namespace

std::string DriverErrorText(std::int32_t code)
{
    for (const auto& entry : kCodeTexts) {
        if (entry.code == code) return common::GetRes(entry.text);
    }
    return {};
}

EDriverError::EDriverError(std::int32_t code, const std::string& message)
    : std::runtime_error(message), FErrorCode(code)
{
}

EDriverError::EDriverError(std::int32_t code) : EDriverError(code, DriverErrorText(code)) {}

std::u16string EDriverError::WideMessage() const
{
    return common::Utf8ToUtf16(what());
}

EPacketFormatError::EPacketFormatError() : std::runtime_error(common::GetRes("Некорректный формат пакета")) {}

} // namespace halvex
