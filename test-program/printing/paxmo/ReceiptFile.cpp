/*
 * Finds the per-user receipt file, turns lines into little-endian UTF-16 bytes and appends them
 * under an exclusive flock; each failing system call becomes an EFOpenError.
 */
#include "ReceiptFile.h"

#include "DriverTypes.h"
#include "FileUtils.h"
#include "LangUtils.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quorbin {

namespace {

constexpr char kReceiptFile[] = "Receipt.txt";

[[noreturn]] void RaiseFileError(const std::string& fileName, int error)
{
    throw common::EFOpenError(common::GetRes("Не удается открыть файл") + " \"" + fileName + "\": " +
                              std::strerror(error));
}

// Closes the descriptor (and so drops the lock) on every path.
struct FileHandle {
    int fd;
    ~FileHandle() { ::close(fd); }
};

} // namespace

std::string GetReceiptFileName()
{
    const std::string program = common::GetModuleFileName();
    const std::string former =
        program.empty() ? std::string() : (std::filesystem::path(program).parent_path() / kReceiptFile).string();
    return common::UserDataFile(kReceiptFile, former);
}

QByteArray EncodeReceipt(const QStringList& lines)
{
    const QString text = lines.join(QStringLiteral("\r\n"));
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar ch : text) {
        // Low byte first on any host; a surrogate pair goes out as its two units.
        bytes.append(static_cast<char>(ch.unicode() & 0xFF));
        bytes.append(static_cast<char>(ch.unicode() >> 8));
    }
    return bytes;
}

void SaveReceipt(const std::string& fileName, const QStringList& lines)
{
    const QByteArray bytes = EncodeReceipt(lines);
    // An empty list and a list of one empty string both join to no text.
    if (bytes.isEmpty()) return;
    // A link in the receipt file's place would have receipts appended to whatever it names.
    const int fd = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) RaiseFileError(fileName, errno);
    // Built as soon as the descriptor is valid, so every throw below still closes it.
    FileHandle file{fd};
    // LOCK_NB fails at once when another descriptor holds the lock, instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) RaiseFileError(fileName, errno);
    // Seeking after the lock, not at open, puts the data after whatever the previous holder wrote.
    if (::lseek(fd, 0, SEEK_END) < 0) RaiseFileError(fileName, errno);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked; the loop advances by what it took and retries on
        // EINTR.
        const ssize_t written = ::write(fd, data, static_cast<std::size_t>(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            RaiseFileError(fileName, errno);
        }
        data += written;
        left -= written;
    }
}

} // namespace quorbin
