// The saved corpus of the block-decoder fuzzer, replayed: every input runs to its end.
#include "BlockFuzzing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace halvex {
namespace {

TEST(BlockFuzzReplayTest, SavedCorpusRunsClean)
{
    const std::filesystem::path corpus = std::filesystem::path(HALVEX_FUZZ_CORPUS);
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        FuzzBlockInput(data.data(), data.size());
        ++inputs;
    }
    EXPECT_GE(inputs, 10);
}

} // namespace
} // namespace halvex
