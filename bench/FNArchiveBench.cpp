// "Архив ФН" at volume: 10,000 archive documents and 1,000 notifications of 2 KB exported from the
// in-process virtual register through the page's loops (progress bar, percentage and one
// event-loop turn per step), the notification file written and every notification confirmed.
// Targets: under 0.2 ms per archive document, under 1 ms per notification.
#include "BenchArgs.h"
#include "CPrintf.h"
#include "DeviceState.h"
#include "FNArchiveExport.h"
#include "FNStorage.h"
#include "VirtualRegister.h"
#include "untFNNotificationArchive.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

using bench::CPrintf;

namespace {

// The register is filled with this many archive documents and notifications before any timing
// starts.
constexpr int kDocuments = 10000;
constexpr int kNotifications = 1000;
constexpr std::size_t kNotificationSize = 2048;
// Targets are per item: Report divides the total by the count, so 10,000 documents must take under
// 2,000 ms in all.
constexpr double kDocumentMs = 0.2;
constexpr double kNotificationMs = 1.0;

// The page's bar and label, with a turn of the event loop per step.
class BarSteps : public quorbin::TExportSteps {
public:
    // Resets the bar to zero and sets its range, so Advance counts up from 0 to maximum.
    void Start(int maximum) override
    {
        label.setText(QStringLiteral("0%"));
        bar.setRange(0, maximum);
        bar.setValue(0);
    }
    void Advance() override
    {
        bar.setValue(bar.value() + 1);
        // The label changes only when the range is not empty, so a maximum of 0 leaves it at "0%".
        if (bar.maximum() > 0) label.setText(quorbin::PercentText(bar.value(), bar.maximum()));
    }
    // Never asks the export to stop, so every loop runs to its end.
    bool Stopped() const override { return false; }
    // Runs pending events once per step, so the event loop's cost is part of each measured item.
    void Turn() override { QCoreApplication::processEvents(); }

    QProgressBar bar;
    QLabel label;
};

double Ms(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool Report(const char* step, int items, double ms, double target)
{
    // For example, 1,500 ms for 10,000 documents gives 0.15 ms each, under the 0.2 ms target, and
    // about 6,667 per second.
    const double each = ms / items;
    const bool ok = each < target;
    CPrintf("%-28s %6d in %8.1f ms  %8.0f per second  %.4f ms each  target < %.1f ms  %s\n", step, items, ms,
            items * 1000.0 / ms, each, target, ok ? "ok" : "MISSED");
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer; if it fails,
    // the bench exits with 1.
    std::string folder = (std::filesystem::temp_directory_path() / "fn-archive-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Made after the environment points the configuration into the temporary folder and sets
    // offscreen as the default platform, so the application reads both.
    QApplication app(argc, argv);
    // Read after QApplication has taken its own options; Done refuses any other argument, since
    // this bench takes none.
    bench::Args(argc, argv,
                "fn-archive-bench\n  10,000 archive documents and 1,000 notifications exported through the page's\n"
                "  loops, in items per second against the targets")
        .Done();

    auto device = std::make_shared<emu::VirtualRegister>(std::string());
    // Documents numbered 1 to 10,000, each with its number as its sign, then notifications 1 to
    // 1,000 of 2,048 bytes, all stored in one update.
    device->Update([](emu::DeviceState& s) {
        for (int n = 1; n <= kDocuments; ++n) {
            emu::FNDocument d;
            d.type = emu::kFNReceipt;
            d.number = n;
            d.sign = static_cast<std::uint32_t>(n);
            emu::StoreFNDocument(s, d);
        }
        for (int n = 1; n <= kNotifications; ++n) emu::AddFNNotification(s, n, emu::MakeFNNotification(n, kNotificationSize));
    });
    quorbin::TDriver drv;
    drv.setLink(std::make_shared<vontel::DirectLink>(device));
    BarSteps steps;
    bool ok = true;

    auto start = std::chrono::steady_clock::now();
    quorbin::ExportArchive(drv, steps, {1, kDocuments, QString::fromStdString(folder + "/archive.crpt"), 0, false});
    ok &= Report("archive documents", kDocuments, Ms(start), kDocumentMs);

    start = std::chrono::steady_clock::now();
    quorbin::TFNNotificationArchive archive(quorbin::NotificationProgName(), "0000000001012345", "9999078900001234", 4);
    quorbin::ReadNotifications(drv, steps, archive, 1, 1, true);
    archive.SaveToFile(QString::fromStdString(folder + "/notices.report"));
    quorbin::ConfirmNotifications(drv, steps, archive);
    // The count is what the archive actually read, so the time per item matches the work that was
    // done.
    ok &= Report("notifications of 2 KB", archive.Notifications().Count(), Ms(start), kNotificationMs);
    // Fails unless every notification was read and the register has none left unconfirmed.
    if (archive.Notifications().Count() != kNotifications || emu::FNNotificationCount(device->Snapshot()) != 0) {
        CPrintf("notifications: %d read, %d left unconfirmed\n", archive.Notifications().Count(),
                emu::FNNotificationCount(device->Snapshot()));
        ok = false;
    }
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
