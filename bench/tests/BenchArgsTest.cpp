// The benchmarks' command lines: --help, numbers in range, options, and what is refused.
#include "BenchArgs.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// argv of a benchmark called with the given arguments.
struct CommandLine {
    // The argv is laid out as a process receives it: the program name "bench", then the arguments,
    // then a null pointer. The literals are cast to char* only to fit argv's type.
    CommandLine(std::initializer_list<const char*> args)
    {
        argv.push_back(const_cast<char*>("bench"));
        for (const char* a : args) argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
    }
    // The trailing null pointer is not counted, e.g. {"8"} gives three argv entries and argc 2.
    int argc() const { return static_cast<int>(argv.size()) - 1; }
    std::vector<char*> argv;
};

constexpr const char* kUsage = "bench [clients [commands]]";

// Positional 0 is clients, default 16, range 1..64. Positional 1 is read only so that a second
// number is accepted. Done follows, so anything left over is refused.
long Clients(CommandLine line)
{
    bench::Args args(line.argc(), line.argv.data(), kUsage);
    const long clients = args.Number(0, 16, 1, 64);
    args.Number(1, 2000, 1, 100000);
    args.Done();
    return clients;
}

TEST(BenchArgs, NumbersAndDefaults)
{
    EXPECT_EQ(Clients({}), 16);
    EXPECT_EQ(Clients({"8"}), 8);
    EXPECT_EQ(Clients({"64", "10"}), 64);

    // Options are looked up by name without dashes. An option absent from the line, like group,
    // yields its default.
    CommandLine line{"--cycles", "3", "--screenshot", "a.png"};
    bench::Args args(line.argc(), line.argv.data(), kUsage);
    EXPECT_EQ(args.OptionNumber("cycles", 5, 1, 100), 3);
    EXPECT_EQ(args.OptionNumber("group", 1, 1, 18), 1);
    EXPECT_STREQ(args.OptionText("screenshot"), "a.png");
    args.Done();
}

TEST(BenchArgsDeathTest, HelpPrintsTheUsageAndEndsWell)
{
    // Help exits with 0 even when it comes after a positional number.
    EXPECT_EXIT(Clients({"--help"}), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(Clients({"8", "-h"}), ::testing::ExitedWithCode(0), "");
}

TEST(BenchArgsDeathTest, WhatIsNotAWholeNumberInRangeIsRefused)
{
    // Each message is a regular expression matched against stderr, so the usage's brackets are
    // escaped. Every case must exit with 2; "--cycles" is refused because Clients reads no
    // options.
    const struct {
        CommandLine line;
        const char* message;
    } cases[] = {
        {{"abc"}, "\"abc\" is not a whole number from 1 to 64\nusage: bench \\[clients \\[commands\\]\\]"},
        {{"12x"}, "\"12x\" is not a whole number"},
        {{""}, "\"\" is not a whole number"},
        {{"0"}, "\"0\" is not a whole number from 1 to 64"},
        {{"65"}, "\"65\" is not a whole number from 1 to 64"},
        {{"99999999999999999999"}, "is not a whole number"},
        {{"8", "1.5"}, "\"1.5\" is not a whole number from 1 to 100000"},
        {{"8", "10", "extra"}, "unexpected argument \"extra\""},
        {{"--cycles"}, "unexpected argument \"--cycles\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EXIT(Clients(c.line), ::testing::ExitedWithCode(2), c.message);
    }
}

} // namespace
