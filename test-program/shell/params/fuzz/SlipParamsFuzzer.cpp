// The slip parameter file fuzzed: a file that loads is saved and loads again to the same lists; one
// that does not is moved aside, never written over.
#include "FileUtils.h"
#include "FuzzCheck.h"
#include "TestParams.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static const bool quiet = (quorbin::TTestParams::SetReporter([](const QString&) {}), true);
    (void)quiet;
    const std::string file = (dir.path() + QStringLiteral("/quorbin.dat")).toStdString();
    std::filesystem::remove_all(dir.path().toStdString());
    std::filesystem::create_directories(dir.path().toStdString());
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    common::WriteFileData(file, bytes);
    QStringList lists[5];
    bool kept = false;
    {
        quorbin::TTestParams params(file);
        lists[0] = params.SlipClose();
        lists[1] = params.SlipOpen();
        lists[2] = params.SlipDiscountCharge();
        lists[3] = params.SlipConfigure();
        lists[4] = params.SlipRegistration();
        kept = std::filesystem::exists(file);
    }
    if (!kept) {
        // Refused: the bytes are kept beside it.
        bool found = false;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path().toStdString()))
            found = found || (entry.path().filename().string().rfind("quorbin.dat.damaged-", 0) == 0 &&
                              common::ReadFileData(entry.path().string()) == bytes);
        FUZZ_CHECK(found);
        return 0;
    }
    quorbin::TTestParams again(file);
    FUZZ_CHECK(again.SlipClose() == lists[0] && again.SlipOpen() == lists[1] && again.SlipDiscountCharge() == lists[2] &&
               again.SlipConfigure() == lists[3] && again.SlipRegistration() == lists[4]);
    return 0;
}
