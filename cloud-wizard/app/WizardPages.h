#pragma once
// The wizard's pages in their order: the object name of each page, its caption (the window's
// title shows it up to the first ":") and how it is made.
#include "Navigation.h"

#include <QString>

#include <memory>
#include <span>

namespace nimbar {

class TWizardHost;
class TWizardPage;

struct TPageInfo {
    TPageIndex index;
    const char* objectName;
    const char* caption; // marked for the catalogue; translated where it is shown
    std::unique_ptr<TWizardPage> (*create)(TWizardHost& host);
};

std::span<const TPageInfo> WizardPageList();

// The caption up to its first ":".
QString PageTitle(const QString& caption);

} // namespace nimbar
