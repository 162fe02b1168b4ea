#pragma once
// The dialogs that the program makes at start-up, after the main window, and keeps until exit.
// Pages reach them by class:
//
//   if (auto* reasons = StartupDialog<TfmReasonCodes>()) reasons->ShowModal();
#include <QString>

#include <memory>
#include <span>
#include <vector>

namespace common {
class TBaseForm;
}

namespace quorbin {

struct TDialogEntry {
    const char* className;
    const char* caption; // the dialog's caption, a resource text
};

class TStartupDialogs {
public:
    // Makes the dialogs in order: the registered class of each name, else an empty dialog with the
    // caption. Only one set exists at a time.
    explicit TStartupDialogs(std::span<const TDialogEntry> entries);
    // Frees them, the last made first.
    ~TStartupDialogs();
    TStartupDialogs(const TStartupDialogs&) = delete;
    TStartupDialogs& operator=(const TStartupDialogs&) = delete;

    int Count() const { return static_cast<int>(FDialogs.size()); }
    common::TBaseForm* Items(int index) const { return FDialogs.at(static_cast<std::size_t>(index)).get(); }
    common::TBaseForm* Find(const QString& className) const;

    // The set of the running program; nullptr before start-up or after exit.
    static TStartupDialogs* Current();

private:
    std::vector<QString> FNames;
    std::vector<std::unique_ptr<common::TBaseForm>> FDialogs;
};

// The running program's start-up dialog of class T; nullptr when there is none.
template <class T>
T* StartupDialog()
{
    TStartupDialogs* dialogs = TStartupDialogs::Current();
    if (!dialogs) return nullptr;
    for (int i = 0; i < dialogs->Count(); ++i) {
        if (auto* dialog = dynamic_cast<T*>(dialogs->Items(i))) return dialog;
    }
    return nullptr;
}

} // namespace quorbin
