#pragma once
// The benchmarks' figures with a decimal point whatever the locale: a bench that makes a
// QApplication runs in the user's, and its figures are set beside the targets and beside those of
// the other benches, in notes and issues alike.
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace bench {

// printf in the C locale (for the calling thread only, so other threads keep theirs).
[[gnu::format(printf, 1, 2)]] inline int CPrintf(const char* format, ...)
{
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", nullptr);
    const locale_t previous = ::uselocale(c);
    va_list args;
    va_start(args, format);
    const int written = std::vprintf(format, args);
    va_end(args);
    ::uselocale(previous);
    return written;
}

} // namespace bench
