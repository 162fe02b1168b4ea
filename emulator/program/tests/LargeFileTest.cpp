// A file larger than any link carries in one message (the fiscal storage's archive past 1 MiB)
// crosses each link to the emulator program in pieces, and the driver writes it whole or not at all.
#include "EmulatorProcess.h"
#include "EmulatorTestSupport.h"
#include "LargeArchive.h"
#include "ResultCodes.h"
#include "TcpPort.h"
#include "Vontel.h"
#include "Wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace emu::testing {
namespace {

constexpr int kLargeFileCom = 7;

struct LargeFileLink {
    const char* name;
    int protocolType;
    bool tcp; // the network register (connection type 6) instead of a pseudo-terminal
};

class LargeFile : public EmulatorFixture, public ::testing::WithParamInterface<LargeFileLink> {
protected:
    void SetUp() override
    {
        EmulatorFixture::SetUp();
        SeedLargeArchive(StateDir() + "/large.db");
        std::vector<std::string> args{"--protocol", GetParam().protocolType == 1 ? "2" : "classic", "--name", "large",
                                      "--state-dir", StateDir()};
        if (GetParam().tcp)
            args.insert(args.end(), {"--tcp", "0", "--announce", "0"});
        else
            args.insert(args.end(), {"--com", std::to_string(kLargeFileCom)});
        emulator = std::make_unique<EmulatorProcess>(args);
        drv.setProtocolType(GetParam().protocolType);
        // A loaded test run keeps the emulator waiting for its disk.
        drv.setTimeout(2000);
        if (GetParam().tcp) {
            const std::string address = emulator->SlavePath();
            drv.setConnectionType(vontel::kTcpConnectionType);
            drv.setUseIPAddress(true);
            drv.setIPAddress(vontel::FromUtf8(address.substr(0, address.find(':'))));
            drv.setTCPPort(std::stoi(address.substr(address.find(':') + 1)));
        } else {
            drv.setComNumber(kLargeFileCom);
        }
    }
    // Files beside the archive: none but the ones the test made.
    std::vector<std::string> Folder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "out"))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<EmulatorProcess> emulator;
    vontel::Vontel drv;
};

TEST_P(LargeFile, AnArchiveOverAMebibyteIsWrittenWholeOrNotAtAll)
{
    std::filesystem::create_directories(dir / "out");
    const std::string file = dir / "out/archive.crpt";
    ASSERT_EQ(SaveLargeArchive(drv, file), 0) << vontel::ToUtf8(drv.ResultCodeDescription());
    const std::vector<ArchivedDocument> documents = ReadArchiveFile(file);
    ASSERT_EQ(documents.size(), std::size_t{kLargeArchiveDocuments});
    for (int n = 1; n <= kLargeArchiveDocuments; ++n) {
        const ArchivedDocument& d = documents[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(d.number, static_cast<std::uint32_t>(n));
        EXPECT_EQ(d.type, kFNReceipt);
        const std::string tail(kLargeArchiveRecordSize, static_cast<char>('a' + n));
        EXPECT_TRUE(d.tlv.ends_with(tail)) << "document " << n;
    }
    const auto size = std::filesystem::file_size(file);
    EXPECT_GT(size, 2 * vontel::kFileDataPieceSize) << "three pieces at least";
    EXPECT_TRUE(drv.FileData().empty());

    // A piece that does not come leaves the file as it was, and nothing beside it.
    const std::string before = common::ReadFileData(file);
    std::ofstream(StateDir() + "/large.faults") << "GetFileDataPiece 80\n";
    EXPECT_EQ(SaveLargeArchive(drv, file), vontel::rc::PrintingPrevious);
    EXPECT_EQ(common::ReadFileData(file), before);
    EXPECT_EQ(Folder(), std::vector<std::string>{"archive.crpt"});
}

INSTANTIATE_TEST_SUITE_P(EveryLink, LargeFile,
                         ::testing::Values(LargeFileLink{"SerialClassic", 0, false}, LargeFileLink{"SerialProtocol2", 1, false},
                                           LargeFileLink{"TcpClassic", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace emu::testing
