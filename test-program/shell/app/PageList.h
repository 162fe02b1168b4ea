#pragma once
// The groups of the main window's list and their pages, in order, and the dialogs made at
// start-up. A page or dialog issue adds its class (registered under the name given here) and
// changes nothing in this table.
#include "StartupDialogs.h"

#include <span>

namespace quorbin {

struct TPageEntry {
    const char* className;
    const char* caption; // the tab caption, a resource text
};

struct TPageGroup {
    const char* name;  // the list item's text
    bool translated;   // the name is a resource text ("Paxmo-K" is not)
    bool single;       // one page of its own instead of a tabbed container
    std::span<const TPageEntry> pages;
};

std::span<const TPageGroup> PageGroups();
std::span<const TDialogEntry> StartupDialogEntries();

} // namespace quorbin
