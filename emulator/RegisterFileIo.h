#pragma once
// Reads and writes of a register's files by position, and a file written whole under a temporary
// name and renamed into place. Errors raise common::EFOpenError naming the file.
#include "UniqueFd.h"

#include <cstdint>
#include <string>
#include <string_view>

struct stat;

namespace emu {

// The file's identity: the same file as long as both are equal, however it was renamed.
struct FileId {
    unsigned long long device = 0, inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};
FileId IdOf(int fd);
FileId IdOf(const struct stat& st);

// An existing file opened for appending, or only for reading where it may not be written (its
// next write then fails and is reported).
common::UniqueFd OpenForAppending(const std::string& file);
// Bytes [offset, offset + length) of the file; fewer only where the file ends.
std::string ReadAt(int fd, std::uint64_t offset, std::size_t length, const std::string& file);
// All of bytes at offset, or an error (a full disk, a file-size limit).
void WriteAt(int fd, std::uint64_t offset, std::string_view bytes, const std::string& file);
// A file written beside the one it is to replace, under a temporary name; removed by the destructor
// unless it was renamed into place.
class TempFile {
public:
    // text written (its owner's only); with durable, on the disk before the rename, so the rename
    // never leaves a file without its bytes.
    TempFile(const std::string& file, std::string_view text, bool durable);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    int fd() const { return fd_.Get(); }
    // Replaces the file; the new file, open for reading and writing.
    common::UniqueFd RenameIntoPlace();

private:
    std::string file_;
    std::string temp_;
    common::UniqueFd fd_;
};
// file written anew with text through a TempFile. A symbolic link in its place is replaced: give
// the file it leads to (common::ResolveFileLinks) to write that one.
common::UniqueFd WriteNewFile(const std::string& file, std::string_view text, bool durable);
// fsync of the folder a file is in, so a rename in it is on the disk too.
void SyncFolderOf(const std::string& file);

} // namespace emu
