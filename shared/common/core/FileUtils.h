#pragma once
// Files of the running program and whole-file reads and writes.
#include "EError.h"
#include "UniqueFd.h"

#include <string>
#include <string_view>

namespace common {

// A file that cannot be opened or written; what() names the file.
class EFOpenError : public EError {
public:
    using EError::EError;
};

// The full path of the running program file; empty when the system does not tell it.
std::string GetModuleFileName();
// The long form of Path. Linux file systems have no short aliases, so it is Path itself.
std::string GetLongFileName(const std::string& path);
// The folder of the running program with a trailing '/'.
std::string GetModulePath();
// The whole file as bytes; an empty file gives an empty result. Raises EFOpenError when the file
// cannot be opened or read (a folder, for one).
std::string ReadFileData(const std::string& fileName);
// A file the user or a client names: only a regular file is read, a pipe, a device or a folder is
// refused at once (never waited on), and at most maxSize + 1 bytes of it, so a caller sees that the
// file is over its bound without reading all of it and says so in its own words. Raises EFOpenError
// naming the file.
std::string ReadFileData(const std::string& fileName, std::size_t maxSize);
// Writes the file through a temporary file in the same folder renamed over it, so a reader sees
// either the old or the new content, never a half-written one. A symbolic link is written through to
// its target; a file replaced keeps its mode, a new one gets newFileMode less the umask. A file that
// may not be written (read-only) is refused, as a plain write would be; a file that may be written in
// a folder that may not is written in place. Raises EFOpenError on failure.
void WriteFileData(const std::string& fileName, std::string_view data, unsigned newFileMode = 0666);

// A file written as WriteFileData writes it, its bytes given in steps: they go to the temporary file
// as they come, and the file takes them all at Commit or keeps what it held. A writer dropped
// before Commit (a step that failed) removes its temporary file. Raises EFOpenError on failure.
class FileWriter {
public:
    explicit FileWriter(const std::string& fileName, unsigned newFileMode = 0666);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void Append(std::string_view data);
    void Commit();

private:
    // Drops the temporary file and raises the write error.
    [[noreturn]] void Fail(int error);

    std::string fileName_;
    std::string target_;  // the file the name stands for, its links followed
    std::string temp_;    // empty when the file is written in place
    std::string inPlace_; // in place, the bytes wait for Commit, so a failure before keeps the file
    UniqueFd fd_;
    bool committed_ = false;
};
// Renames file to <file>.<why>-<time stamp>[-n] beside it (why: "damaged", "moved"...), so what it
// holds is kept while a new file takes its name; the new name, or empty when it could not be moved.
std::string MoveFileAside(const std::string& file, const std::string& why = "damaged");
// The file a name stands for once its symbolic links are followed (the name itself when it is no link).
std::string ResolveFileLinks(const std::string& fileName);

} // namespace common
