#pragma once
// A page that logs its Initialize, UpdatePage and UpdateObject calls.
#include "Page.h"

#include <QString>
#include <QStringList>

namespace quorbin::testing {

class TCountingPage : public TPage {
    Q_OBJECT
public:
    // Calls of every counting page, "<objectName>.<call>", in order.
    static QStringList& Log()
    {
        static QStringList log;
        return log;
    }

    explicit TCountingPage(QWidget* parent = nullptr) : TPage(parent) {}

    void Initialize() override { Log() << objectName() + QStringLiteral(".Initialize"); }
    void UpdatePage() override { Log() << objectName() + QStringLiteral(".UpdatePage"); }
    void UpdateObject() override { Log() << objectName() + QStringLiteral(".UpdateObject"); }
};

class TCountingSubPage : public TCountingPage {
    Q_OBJECT
public:
    using TCountingPage::TCountingPage;
};

} // namespace quorbin::testing
