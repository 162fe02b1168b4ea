/*
 * Creates folders and writes files that only their owner can read, using POSIX calls directly so
 * that the mode is set when each item is created. MakePrivateDir creates the path one prefix at a
 * time, then checks the final folder and narrows its mode. WritePrivateFile writes to a mkstemp
 * file, flushes it to disk and renames it over the target. Both return false and leave the errno
 * of the failing step in systemError.
 */
#include "PrivateFiles.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbar {

bool MakePrivateDir(const QString& path, int& systemError)
{
    const QByteArray native = QFile::encodeName(path);
    // Each '/' and the path's end mark a prefix to create: for "/a/b" the loop tries "/a" at i=2
    // and "/a/b" at i=4. Starting at 1 keeps a leading '/' from giving an empty prefix. Existing
    // parents give EEXIST and are passed over.
    for (qsizetype i = 1; i <= native.size(); ++i) {
        if (i < native.size() && native[i] != '/')
            continue;
        const QByteArray prefix = native.left(i);
        if (::mkdir(prefix.constData(), 0700) != 0 && errno != EEXIST) {
            systemError = errno;
            return false;
        }
    }
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        systemError = errno;
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        systemError = ENOTDIR;
        return false;
    }
    // Only the final folder is narrowed; parents that already existed keep their mode.
    if ((st.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        systemError = errno;
        return false;
    }
    return true;
}

bool WritePrivateFile(const QString& path, const QByteArray& data, int& systemError)
{
    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data()); // mode 0600
    if (fd < 0) {
        systemError = errno;
        return false;
    }
    const char* p = data.constData();
    qsizetype left = data.size();
    bool ok = true;
    // write may take only part of the buffer, so the loop goes on from where it stopped and
    // retries on EINTR; a return of 0 counts as failure so the loop cannot spin.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, std::size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= n;
    }
    // The data reaches the disk before the rename, so the target never names a file whose contents
    // are still unwritten.
    ok = ok && ::fsync(fd) == 0;
    if (!ok)
        systemError = errno;
    if (::close(fd) != 0 && ok) {
        systemError = errno;
        ok = false;
    }
    if (ok && ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        systemError = errno;
        ok = false;
    }
    // On any failure the temporary file is removed and an existing file at path stays as it was.
    if (!ok)
        ::unlink(temp.constData());
    return ok;
}

} // namespace nimbar
