/*
 * Wraps the core's Windows-1251 and resource-string conversions for Qt, passing text through the
 * std::string and std::u16string forms those functions take.
 */
#include "QtText.h"

namespace common {

QString Cp1251ToQString(QByteArrayView bytes)
{
    const std::u16string text = Cp1251ToUtf16(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
    return QString::fromStdU16String(text);
}

QByteArray QStringToCp1251(QStringView text)
{
    // QString's UTF-16 code units are viewed as char16_t in place; the length passed is the count
    // of code units.
    const std::string bytes =
        Utf16ToCp1251(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString GetResQ(const char* text)
{
    return QString::fromStdString(GetRes(text));
}

} // namespace common
