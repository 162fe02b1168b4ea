#pragma once
// Reports about the program's own files that code without a window makes: a settings file that may
// not be written or does not read whole, a damaged file moved aside. While a TUserReports lives,
// each report goes to the error output (the session's log) and is shown once, in a warning box over
// the program's window, when the message loop next runs; so a report made before the window is up,
// under the store's lock or on a worker thread waits until it can be shown. The settings store
// reports here while it lives; Attach adds the program's other stores.
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace common {

class TUserReports : public QObject {
public:
    TUserReports();
    // Each store's reporter is set back to none; the reports not shown yet are dropped.
    ~TUserReports() override;
    TUserReports(const TUserReports&) = delete;
    TUserReports& operator=(const TUserReports&) = delete;

    // The boxes' parent: the program's main window (until one is set, the active window).
    void SetWindow(QWidget* window) { FWindow = window; }
    // Hands the text on; callable from any thread.
    void Report(const QString& text);

    // Gives a store's reporter setter (TTestParams::SetReporter, say) this object's Report now, and
    // an empty reporter when this object ends.
    template <class Text>
    void Attach(void (*set)(std::function<void(const Text&)>))
    {
        set([this](const Text& text) { Report(ToQString(text)); });
        FDetach.push_back([set] { set({}); });
    }

private:
    static QString ToQString(const QString& text) { return text; }
    static QString ToQString(const std::string& text) { return QString::fromStdString(text); }
    void Show(const QString& text);

    QPointer<QWidget> FWindow;
    QSet<QString> FShown;
    std::vector<std::function<void()>> FDetach;
};

} // namespace common
