#pragma once
// A fiscal storage whose archive file is larger than a message of any link (1 MiB): a few receipts
// with long TLV records, seeded into a register's database; the driver's calls that save the
// archive; and the ".crpt" file read back document by document.
#include "FNStorage.h"
#include "FileUtils.h"
#include "VirtualRegister.h"
#include "Vontel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace emu::testing {

inline constexpr int kLargeArchiveDocuments = 5;
// Each receipt carries four records of 60,000 bytes: the archive is about 1.2 MiB, three pieces.
inline constexpr int kLargeArchiveRecords = 4;
inline constexpr std::size_t kLargeArchiveRecordSize = 60000;

inline void SeedLargeArchive(const std::string& database)
{
    VirtualRegister seed(database);
    seed.Update([](DeviceState& s) {
        for (int n = 1; n <= kLargeArchiveDocuments; ++n) {
            std::string tlv;
            for (int r = 0; r < kLargeArchiveRecords; ++r) {
                tlv += {'\xF0', '\x03', static_cast<char>(kLargeArchiveRecordSize & 0xFF),
                        static_cast<char>(kLargeArchiveRecordSize >> 8)}; // tag 1008, then its length
                tlv.append(kLargeArchiveRecordSize, static_cast<char>('a' + n));
            }
            FNDocument d;
            d.type = kFNReceipt;
            d.number = n;
            d.fields["TLV"] = vontel::Value{vontel::BytesToText(tlv)};
            StoreFNDocument(s, d);
        }
    });
}

// Reads the seeded documents (the newest first when asked: a file of the same size that differs in
// every piece) and saves them to file as ".crpt"; the last call's result.
inline vontel::Integer SaveLargeArchive(vontel::Vontel& drv, const std::string& file, bool newestFirst = false)
{
    if (const vontel::Integer code = drv.FNBeginReadArchive())
        return code;
    for (int i = 1; i <= kLargeArchiveDocuments; ++i) {
        drv.setDocumentNumber(newestFirst ? kLargeArchiveDocuments + 1 - i : i);
        if (const vontel::Integer code = drv.FNReadArchiveItem())
            return code;
    }
    drv.setFileName(vontel::FromUtf8(file));
    drv.setFNArchiveType(0);
    drv.setMarkingOnly(false);
    return drv.FNSaveArchive();
}

struct ArchivedDocument {
    std::uint32_t number = 0;
    int type = 0;
    std::string tlv;
};

// The documents of a ".crpt" file; none when it does not hold exactly the count it names.
inline std::vector<ArchivedDocument> ReadArchiveFile(const std::string& file)
{
    const std::string bytes = common::ReadFileData(file);
    const auto u32 = [&bytes](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
        return v;
    };
    if (bytes.size() < 25 || bytes.compare(0, 4, "LFNA") != 0)
        return {};
    std::vector<ArchivedDocument> documents;
    std::size_t at = 25;
    for (std::uint32_t k = 0; k < u32(21); ++k) {
        if (bytes.size() - at < 9 || bytes.size() - at - 9 < u32(at + 5))
            return {};
        ArchivedDocument d{u32(at), static_cast<std::uint8_t>(bytes[at + 4]), bytes.substr(at + 9, u32(at + 5))};
        at += 9 + d.tlv.size();
        documents.push_back(std::move(d));
    }
    return at == bytes.size() ? documents : std::vector<ArchivedDocument>{};
}

} // namespace emu::testing
