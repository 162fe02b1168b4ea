// Service functions: the SD card that takes a loader or firmware file in numbered 128-byte blocks
// (the file is kept beside the state file for comparison), the loader version, the authorization
// key (only a digest of it is kept) and the reboot.
#include "Handlers.h"
#include "NamedValues.h"
#include "VirtualRegister.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace emu {

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

constexpr std::size_t kBlockSize = 128;
constexpr std::size_t kMaxCardFile = 1024 * 1024;
constexpr Integer kKeyAlreadyWritten = 0x5E; // the command is not allowed in this state
constexpr char kKeyDigest[] = "auth.keyDigest";

bool HexKey(const std::string& text)
{
    if (text.size() != 32)
        return false;
    for (char ch : text)
        if (!std::isxdigit(static_cast<unsigned char>(ch)))
            return false;
    return true;
}

// FNV-1a of the key's upper-case text: enough to tell a rewrite from a reset, never the key.
std::string Digest(std::string key)
{
    std::uint64_t h = 1469598103934665603ull;
    for (char ch : key) {
        h ^= static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(ch)));
        h *= 1099511628211ull;
    }
    return std::to_string(h);
}

// The block at its place in the file, the file ending after it: written again, it is there once.
bool WriteBlock(const std::string& file, std::size_t offset, const std::string& data)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    bool ok = ::ftruncate(fd, static_cast<off_t>(offset + data.size())) == 0;
    for (std::size_t done = 0; ok && done < data.size();) {
        const ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    return ::close(fd) == 0 && ok;
}

} // namespace

// <state>.sdcard0.bin (loader) or .sdcard1.bin (firmware); empty for a register kept in memory.
std::string SDCardFileName(const std::string& stateFile, int fileType)
{
    if (stateFile.empty())
        return {};
    return std::filesystem::path(stateFile).replace_extension(".sdcard" + std::to_string(fileType) + ".bin").string();
}

namespace {

Integer LoadBlockOnSDCard(Call& c)
{
    Transient& t = c.device.transient();
    const Integer type = c.in.FileType();
    const Integer block = c.in.BlockNumber();
    const std::string data = vontel::TextToBytes(c.in.BlockData());
    if ((type != 0 && type != 1) || data.size() > kBlockSize)
        return rc::BadParameters;
    if (block == 0) {
        t.sdFileType = type;
        t.sdNextBlock = 0;
        t.sdBytes = 0;
    }
    // The last block sent again (its answer did not reach the host): taken again, in its place.
    if (block > 0 && type == t.sdFileType && block == t.sdNextBlock - 1) {
        t.sdNextBlock = block;
        t.sdBytes = t.sdLastBlockAt;
    }
    // Blocks come in order, of the file begun with block 0.
    if (type != t.sdFileType || block != t.sdNextBlock || t.sdBytes + data.size() > kMaxCardFile)
        return rc::BadParameters;
    // Written at its place once the register has it, so a block refused is never in the file, and
    // one written again is there once.
    if (const std::string file = SDCardFileName(c.device.file(), type); !file.empty())
        c.afterCommit([file, offset = t.sdBytes, data] { return WriteBlock(file, offset, data); });
    t.sdLastBlockAt = t.sdBytes;
    t.sdBytes += data.size();
    ++t.sdNextBlock;
    c.out.setBlockNumber(block);
    return rc::Ok;
}

Integer ReadLoaderVersion(Call& c)
{
    c.out.setLoaderVersion(vontel::FromUtf8("1.0.7"));
    return rc::Ok;
}

Integer WriteKey(Call& c, bool rewrite)
{
    const std::string key = vontel::ToUtf8(c.in.AuthKey());
    if (!HexKey(key))
        return rc::BadParameters;
    if (!rewrite && !TextValue(c.state, kKeyDigest).empty())
        return kKeyAlreadyWritten;
    c.state.values[kKeyDigest] = vontel::FromUtf8(Digest(key));
    c.changed();
    return rc::Ok;
}

Integer WriteAuthKey(Call& c) { return WriteKey(c, false); }
Integer RewriteAuthKey(Call& c) { return WriteKey(c, true); }

Integer ResetAuthKey(Call& c)
{
    c.state.values.erase(kKeyDigest);
    c.changed();
    return rc::Ok;
}

// What the register holds only while it runs is gone; the tape printed so far stays on paper.
Integer RebootKKT(Call& c)
{
    Transient& t = c.device.transient();
    std::vector<std::string> printed = std::move(t.printed);
    const std::size_t dropped = t.printedDropped;
    t = Transient{};
    t.printed = std::move(printed);
    t.printedDropped = dropped;
    return rc::Ok;
}

} // namespace

void RegisterServiceHandlers(HandlerTable& table)
{
    using M = vontel::MethodId;
    table.add(M::LoadBlockOnSDCard, LoadBlockOnSDCard);
    table.add(M::ReadLoaderVersion, ReadLoaderVersion, Access::Anyone);
    table.add(M::WriteAuthKey, WriteAuthKey);
    table.add(M::RewriteAuthKey, RewriteAuthKey);
    table.add(M::ResetAuthKey, ResetAuthKey);
    table.add(M::RebootKKT, RebootKKT);
}

} // namespace emu
