#include "DataFile.h"

#include "Dialogs.h"
#include "EError.h"
#include "FileUtils.h"
#include "QtText.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace quorbin {

using common::GetResQ;

namespace {
[[noreturn]] void TooLong(std::size_t size, std::size_t maxLength)
{
    throw common::EError(GetResQ("Файл длиной %1 байт не помещается в поле \"Длина данных:\" (не больше %2 байт)")
                             .arg(size)
                             .arg(maxLength)
                             .toStdString());
}
} // namespace

TDataFile OpenDataFile(QWidget* parent, std::size_t maxLength)
{
    TDataFile file;
    file.Name = common::GetDialogs().openFileName(parent, GetResQ("Открыть файл"), QCoreApplication::applicationDirPath(),
                                                  GetResQ("Все файлы (*)"));
    if (file.Name.isEmpty()) return file;
    // The size first, so the message tells a huge file's length without reading it; the read
    // refuses a pipe or a device and stops a byte past the bound.
    const auto size = static_cast<std::size_t>(std::max<qint64>(QFileInfo(file.Name).size(), 0));
    if (size > maxLength)
        TooLong(size, maxLength);
    file.Data = common::ReadFileData(file.Name.toStdString(), maxLength);
    if (file.Data.size() > maxLength)
        TooLong(file.Data.size(), maxLength);
    return file;
}

QString OpenedStatus(std::size_t length)
{
    return GetResQ("Файл открыт, длина %1 байт").arg(length);
}

} // namespace quorbin
