#pragma once
// The choice of a computer for the print-server and logical-device pages: a text entry preset with
// the current name (there is no network neighbourhood to browse). Tests replace it for a scope.
#include <QString>

#include <functional>

class QWidget;

namespace quorbin {

// True with the name entered in computerName; false (name untouched) when cancelled.
bool BrowseComputer(QWidget* parent, QString& computerName, const QString& title);

using TBrowseComputer = std::function<bool(QWidget* parent, QString& computerName, const QString& title)>;

class ScopedBrowseComputer {
public:
    explicit ScopedBrowseComputer(TBrowseComputer replacement);
    ~ScopedBrowseComputer();
    ScopedBrowseComputer(const ScopedBrowseComputer&) = delete;
    ScopedBrowseComputer& operator=(const ScopedBrowseComputer&) = delete;

private:
    TBrowseComputer m_previous;
};

} // namespace quorbin
