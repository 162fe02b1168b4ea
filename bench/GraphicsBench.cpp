// "Изображение" at the size of a receipt picture: a 576 × 1200 picture converted by both methods,
// its rows packed into dot lines, and the lines loaded by the block loader into the in-process
// virtual register. Targets: each conversion under 150 ms, packing and loading under 100 ms each.
#include "BenchArgs.h"
#include "CPrintf.h"
#include "GraphicsData.h"
#include "GraphicsLoader.h"
#include "StateDirectory.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

using bench::CPrintf;

namespace {

constexpr int kWidth = 576;
constexpr int kHeight = 1200;
constexpr double kConversionMs = 150;
constexpr double kPackMs = 100;
constexpr double kLoadMs = 100;

double Ms(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Shades and shapes, so both conversions have work to do.
QImage Picture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int shade = ((x / 16 + y / 16) % 2 ? 60 : 190) + (x * y) % 50;
            row[x] = qRgb(shade, (shade + x) % 256, (shade + y) % 256);
        }
    }
    return image;
}

bool Report(const char* step, double ms, double target)
{
    const bool ok = ms < target;
    CPrintf("%-36s %9.1f ms   target < %5.0f ms   %s\n", step, ms, target, ok ? "ok" : "MISSED");
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Args(argc, argv,
                "graphics-bench\n  a 576 x 1200 picture converted both ways, packed into dot lines and loaded\n"
                "  into the in-process register, against the targets")
        .Done();
    // The virtual register keeps its state in a folder of its own, away from the user's.
    std::string folder = (std::filesystem::temp_directory_path() / "graphics-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    emu::SetStateDirectory(folder);
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1); // COM1 -> the virtual register

    const QImage source = Picture();
    bool ok = true;
    QImage first = source;
    ok &= Report("first conversion (mean brightness)", Ms([&] { quorbin::MonochromeImage(first); }), kConversionMs);
    QImage second = source;
    ok &= Report("second conversion (neighbourhood)", Ms([&] { quorbin::MonochromeImage2(second); }), kConversionMs);

    std::string packed;
    ok &= Report("packing 1200 rows into 40-byte lines", Ms([&] {
                     for (int row = 0; row < kHeight; ++row) packed += quorbin::GetLineData(second, row, 0, false);
                 }),
                 kPackMs);

    quorbin::TDriver driver;
    int failures = 0;
    quorbin::TGraphicsLoader loader(driver, [&](vontel::Integer, const vontel::Text&) {
        ++failures;
        return true;
    });
    ok &= Report("block loader into the virtual register", Ms([&] { loader.LoadBlockGraphics(second); }), kLoadMs);
    if (failures != 0) {
        CPrintf("%d blocks failed to load\n", failures);
        ok = false;
    }
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
