// Quorbin's start-up: the main window with its settings loaded, shown; then saved and destroyed.
// Targets: a shown window within 150 ms of the start and under 60 MB resident; the exit status is 1
// when one is missed. A tab's page is made when it is first shown, so the bench then opens every
// page once and reports what that first opening takes (no target). Last, the window closes on a
// large settings file: its own values among 10 and 50 MB of other programs' entries, and each of its
// values on two lines among 50 MB; targets: the time per MB of the file at 50 MB within 1.5 times
// that at 10 MB, and the file with the doubled lines within 1.5 times the other of 50 MB (a close that
// takes time linear in the file's size, whatever lines its keys have).
//
//   quorbin-bench [--cycles N] [--screenshot FILE [--group N] [--tab N]] [--settings-mb N]
//
// Settings and data go to a temporary folder, so the figures do not depend on the user's own. The
// first cycle includes the application's own start (fonts, platform, catalogue); the others show
// the window alone. With --screenshot the first window is saved as a PNG after the given group
// (1-based) and tab (0-based) were chosen, as the operator would see it.
#include "BenchArgs.h"
#include "CPrintf.h"
#include "MainForm.h"
#include "PageControl.h"
#include "PageList.h"
#include "ProcStatus.h"
#include "RegistryKey.h"
#include "StartupDialogs.h"
#include "TabbedPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPixmap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using bench::CPrintf;

namespace {

constexpr double kTargetStartMs = 150;
constexpr double kTargetRssMb = 60;

constexpr double kLinearCloseRatio = 1.5;

struct Options {
    int cycles = 5;
    const char* screenshot = nullptr;
    int group = 1;
    int tab = 0;
    int settingsMb = 50;
};

Options Parse(int argc, char** argv)
{
    bench::Args args(argc, argv,
                     "quorbin-bench [--cycles N] [--screenshot FILE [--group N] [--tab N]] [--settings-mb N]\n"
                     "  the main window shown and closed N times (default 5), then every page opened\n"
                     "  once (its first opening, when a tab's page is made, is timed); then the window\n"
                     "  closed on settings files of N/5 and N MB (default 50) and with its values doubled;\n"
                     "  with --screenshot, the window showing group N (1 to 18) and tab N saved as PNG.\n"
                     "  Targets: the first window shown within 150 ms of the start, under 60 MB peak\n"
                     "  resident, closing time per MB at N MB within 1.5 times that at N/5 MB and\n"
                     "  with the values doubled within 1.5 times that at N MB;\n"
                     "  exits with 1 when one is missed");
    Options o;
    o.cycles = static_cast<int>(args.OptionNumber("cycles", o.cycles, 1, 100000));
    o.screenshot = args.OptionText("screenshot");
    o.group = static_cast<int>(args.OptionNumber("group", o.group, 1, 18));
    o.tab = static_cast<int>(args.OptionNumber("tab", o.tab, 0, 99));
    o.settingsMb = static_cast<int>(args.OptionNumber("settings-mb", o.settingsMb, 5, 1000));
    args.Done();
    return o;
}

bool SaveScreenshot(quorbin::TfmMain& window, const Options& o)
{
    QListWidget* list = window.ListBox();
    list->setCurrentRow(std::clamp(o.group - 1, 0, list->count() - 1));
    if (auto* group = qobject_cast<quorbin::TfmTabbedPage*>(window.ShownPage())) {
        group->PageControl()->SetActivePageIndex(o.tab);
    }
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(o.screenshot), "PNG");
}

struct PageOpening {
    double ms = 0;
    QString name;
};

// Opens every group and tab in turn as the operator would, timing the showing (and painting) of
// each page the window had not made yet: what deferring its making costs at its first opening.
std::vector<PageOpening> OpenEveryPage(quorbin::TfmMain& window)
{
    std::vector<PageOpening> openings;
    QListWidget* list = window.ListBox();
    auto open = [&](const auto& show, const QString& name) {
        QElapsedTimer timer;
        timer.start();
        show();
        QApplication::processEvents();
        openings.push_back({static_cast<double>(timer.nsecsElapsed()) / 1e6, name});
    };
    for (int group = 0; group < list->count(); ++group) {
        auto* container = qobject_cast<quorbin::TfmTabbedPage*>(window.GroupPage(group));
        if (!container) {
            list->setCurrentRow(group);
            continue;
        }
        quorbin::TPageControl* tabs = container->PageControl();
        for (int tab = 0; tab < tabs->PageCount(); ++tab) {
            const bool made = tabs->Sheet(tab)->findChild<quorbin::TPage*>() != nullptr;
            auto show = [&] {
                if (tab == 0) list->setCurrentRow(group);
                else tabs->SetActivePageIndex(tab);
            };
            if (made) show();
            else open(show, list->item(group)->text().trimmed() + QStringLiteral(" / ") + tabs->Caption(tab));
        }
    }
    return openings;
}

QByteArray ReadAll(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The window made with every page, on the settings file holding content, then closed: the time the
// closing takes (saving the settings, freeing the pages).
double CloseOn(const QByteArray& content)
{
    const QString name = common::RegistryKey::fileName();
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) return -1;
    file.close();
    auto window = std::make_unique<quorbin::TfmMain>();
    window->show();
    QApplication::processEvents();
    OpenEveryPage(*window);
    QElapsedTimer timer;
    timer.start();
    window.reset();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Other programs' entries of the section, unique keys, up to bytes.
QByteArray OtherEntries(qsizetype bytes)
{
    QByteArray out;
    out.reserve(bytes + 128);
    for (int i = 0; out.size() < bytes; ++i)
        out += "Lorvik\\Other\\Program\\Value" + QByteArray::number(i) + "=str:" + QByteArray(40, 'x') + '\n';
    return out;
}

// Closing on large settings files; false when the time per MB grows with the file.
bool CloseOnLargeSettings(const Options& o)
{
    // What the window saved with every page made: its own values, in the section of its key.
    const QByteArray own = ReadAll(common::RegistryKey::fileName());
    QByteArray doubled;
    int values = 0;
    for (const QByteArray& line : own.split('\n')) {
        if (line.isEmpty()) continue;
        doubled += line + '\n';
        if (line.contains('=')) {
            doubled += line + '\n';
            ++values;
        }
    }
    if (values == 0) {
        CPrintf("  no settings saved: the closing on large files is not measured\n");
        return false;
    }
    const qsizetype mb = 1 << 20;
    const qsizetype small = qsizetype(o.settingsMb) * mb / 5;
    const qsizetype large = qsizetype(o.settingsMb) * mb;
    struct Case {
        const char* name;
        QByteArray content;
        double ms = 0;
        double perMb() const { return ms * (1 << 20) / content.size(); }
    } cases[] = {
        {"its own values alone", own},
        {"other programs' entries", own + OtherEntries(small - own.size())},
        {"other programs' entries", own + OtherEntries(large - own.size())},
        {"the same, its values on two lines", doubled + OtherEntries(large - doubled.size())},
    };
    bool ok = true;
    CPrintf("closing with every page made (%d values of its own), on a settings file of:\n", values);
    for (Case& c : cases) {
        c.ms = CloseOn(c.content);
        ok = ok && c.ms >= 0;
        CPrintf("  %-36s %7.2f MB %9.1f ms %9.2f ms per MB\n", c.name, c.content.size() / double(mb), c.ms, c.perMb());
    }
    const bool linear = cases[2].perMb() < kLinearCloseRatio * cases[1].perMb();
    const bool duplicates = cases[3].ms < kLinearCloseRatio * cases[2].ms;
    CPrintf("  per MB at %d MB within %.1f x that at %d MB: %s; with its values on two lines within %.1f x: %s\n",
            o.settingsMb, kLinearCloseRatio, o.settingsMb / 5, linear ? "ok" : "MISSED", kLinearCloseRatio,
            duplicates ? "ok" : "MISSED");
    return ok && linear && duplicates;
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    const Options options = Parse(argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit().constData(), 1);

    QApplication app(argc, argv);
    std::vector<double> shown;
    std::vector<double> closed;
    int pages = 0;
    int containers = 0;
    for (int cycle = 0; cycle < options.cycles; ++cycle) {
        QElapsedTimer timer;
        timer.start();
        auto window = std::make_unique<quorbin::TfmMain>();
        auto dialogs = std::make_unique<quorbin::TStartupDialogs>(quorbin::StartupDialogEntries());
        window->show();
        QApplication::processEvents();
        shown.push_back(cycle == 0 ? static_cast<double>(sinceStart.nsecsElapsed()) / 1e6
                                   : static_cast<double>(timer.nsecsElapsed()) / 1e6);
        pages = containers = 0;
        // Counted without making the pages that wait for their first showing.
        for (int i = 0; i < window->Pages().Count(); ++i) {
            if (qobject_cast<quorbin::TfmTabbedPage*>(window->Pages().MadeItems(i))) ++containers;
            else ++pages;
        }
        if (cycle == 0 && options.screenshot && !SaveScreenshot(*window, options)) {
            std::fprintf(stderr, "cannot write %s\n", options.screenshot);
            return 2;
        }
        timer.restart();
        dialogs.reset();
        window.reset(); // saves the settings, frees the pages, the driver and the slip store
        closed.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    const double rss = bench::ProcStatusMb("self", "VmRSS");
    const double peak = bench::ProcStatusMb("self", "VmHWM");
    // After the cycles, so that their figures are those of a window as it starts.
    std::vector<PageOpening> openings;
    {
        auto window = std::make_unique<quorbin::TfmMain>();
        window->show();
        QApplication::processEvents();
        openings = OpenEveryPage(*window);
    }
    std::sort(openings.begin(), openings.end(), [](const PageOpening& a, const PageOpening& b) { return a.ms < b.ms; });
    const double peakAllPages = bench::ProcStatusMb("self", "VmHWM");
    std::vector<double> warm(shown.begin() + 1, shown.end());
    std::sort(warm.begin(), warm.end());
    const double median = warm.empty() ? shown.front() : warm[warm.size() / 2];
    CPrintf("quorbin start-up: %d pages in %d tabbed groups\n", pages, containers);
    CPrintf("  first shown window (process start):  %8.1f ms   target < %.0f ms\n", shown.front(), kTargetStartMs);
    CPrintf("  shown window, median of %zu more:      %8.1f ms\n", warm.size(), median);
    CPrintf("  save and destroy, first:              %8.1f ms\n", closed.front());
    if (!openings.empty()) {
        CPrintf("  first opening of a page made then (%zu): median %.1f ms, slowest %.1f ms (%s)\n", openings.size(),
                openings[openings.size() / 2].ms, openings.back().ms, qUtf8Printable(openings.back().name));
    }
    CPrintf("  resident now %.1f MB, peak %.1f MB      target < %.0f MB\n", rss, peak, kTargetRssMb);
    CPrintf("  peak with every page made:            %8.1f MB\n", peakAllPages);
    const bool linear = CloseOnLargeSettings(options);
    const bool met = shown.front() < kTargetStartMs && peak < kTargetRssMb && linear;
    CPrintf("  %s\n", met ? "targets met" : "TARGET MISSED");
    return met ? 0 : 1;
}
