#pragma once
// The benchmarks' command lines, read one way: "--help" or "-h" prints the usage and ends the
// program; a number that is not a whole number within its range, a missing option value or an
// argument the benchmark does not take is refused with the usage and exit status 2.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench {

class Args {
public:
    // usage: the synopsis and its explanation, without "usage: ".
    Args(int argc, char** argv, const char* usage) : FUsage(usage), FArgs(argv + 1, argv + argc), FTaken(FArgs.size())
    {
        for (const char* arg : FArgs) {
            if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
                std::printf("usage: %s\n", FUsage);
                std::exit(0);
            }
        }
    }

    // The index-th argument that is not an option (0 for the first), or fallback when there is none.
    long Number(std::size_t index, long fallback, long min, long max)
    {
        std::size_t seen = 0;
        for (std::size_t i = 0; i < FArgs.size(); ++i) {
            if (IsOption(i)) {
                ++i; // its value
                continue;
            }
            if (seen++ == index) {
                FTaken[i] = true;
                return Parse(FArgs[i], min, max);
            }
        }
        return fallback;
    }

    // The number after "--name", or fallback when the option is not given.
    long OptionNumber(const char* name, long fallback, long min, long max)
    {
        const char* value = FindOption(name);
        return value ? Parse(value, min, max) : fallback;
    }

    // The text after "--name", or nullptr when the option is not given.
    const char* OptionText(const char* name) { return FindOption(name); }

    // Refuses every argument that none of the calls above has taken.
    void Done() const
    {
        for (std::size_t i = 0; i < FArgs.size(); ++i) {
            if (!FTaken[i]) Fail("unexpected argument \"%s\"", FArgs[i]);
        }
    }

private:
    bool IsOption(std::size_t i) const { return FArgs[i][0] == '-' && FArgs[i][1] == '-'; }

    const char* FindOption(const char* name)
    {
        for (std::size_t i = 0; i < FArgs.size(); ++i) {
            if (std::strncmp(FArgs[i], "--", 2) || std::strcmp(FArgs[i] + 2, name)) continue;
            if (i + 1 >= FArgs.size()) Fail("--%s needs a value", name);
            FTaken[i] = FTaken[i + 1] = true;
            return FArgs[i + 1];
        }
        return nullptr;
    }

    long Parse(const char* text, long min, long max) const
    {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(text, &end, 10);
        if (!*text || *end || errno == ERANGE || value < min || value > max) {
            std::fprintf(stderr, "\"%s\" is not a whole number from %ld to %ld\n", text, min, max);
            Fail(nullptr, nullptr);
        }
        return value;
    }

    [[noreturn]] void Fail(const char* format, const char* value) const
    {
        if (format) {
            std::fprintf(stderr, format, value);
            std::fputc('\n', stderr);
        }
        std::fprintf(stderr, "usage: %s\n", FUsage);
        std::exit(2);
    }

    const char* FUsage;
    std::vector<const char*> FArgs;
    std::vector<bool> FTaken;
};

} // namespace bench
