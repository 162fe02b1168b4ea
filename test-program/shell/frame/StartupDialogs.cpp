/*
 * Builds the start-up dialogs from a table of class names and captions, owns them, and publishes
 * the set through a static pointer until it is destroyed. Lookups go by exact class name (Find) or
 * by position (Items).
 */
#include "StartupDialogs.h"

#include "BaseForm.h"
#include "FormRegistry.h"
#include "QtText.h"

#include <QtGlobal>

namespace quorbin {

namespace {

TStartupDialogs* g_current = nullptr;

} // namespace

TStartupDialogs::TStartupDialogs(std::span<const TDialogEntry> entries)
{
    // Only one set may live at a time, because Current has a single slot.
    Q_ASSERT(!g_current);
    for (const TDialogEntry& entry : entries) {
        const QString name = QString::fromLatin1(entry.className);
        std::unique_ptr<common::TBaseForm> dialog(CreateRegisteredDialog(name));
        if (!dialog) {
            // An unregistered name still gets a dialog, an empty one, so every entry keeps its
            // index and its name.
            dialog = std::make_unique<common::TBaseForm>(nullptr, Qt::Dialog);
            dialog->setWindowTitle(common::GetResQ(entry.caption));
        }
        dialog->setObjectName(FormObjectName(name));
        FNames.push_back(name);
        FDialogs.push_back(std::move(dialog));
    }
    // Published only once every dialog is made, so Current never shows a half-built set.
    g_current = this;
}

TStartupDialogs::~TStartupDialogs()
{
    // Cleared first, so no lookup reaches a dialog while the loop below frees them, the last made
    // first.
    g_current = nullptr;
    while (!FDialogs.empty()) FDialogs.pop_back();
}

common::TBaseForm* TStartupDialogs::Find(const QString& className) const
{
    for (std::size_t i = 0; i < FNames.size(); ++i) {
        // With duplicate names, the first entry wins.
        if (FNames[i] == className) return FDialogs[i].get();
    }
    return nullptr;
}

TStartupDialogs* TStartupDialogs::Current()
{
    return g_current;
}

} // namespace quorbin
