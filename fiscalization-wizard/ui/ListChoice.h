#pragma once
// The choice pages' list (centred by its page's layout): a double click moves the wizard on while
// "Далее >" is enabled.
#include <QObject>

class QListWidget;

namespace pellingo {

class TListChoice : public QObject {
    Q_OBJECT
public:
    // Belongs to list.
    explicit TListChoice(QListWidget* list);
    // Selects item 0 and gives the list the focus.
    void SelectFirst();
    // The row chosen; -1 when none.
    int Selected() const;

private:
    QListWidget* FList;
};

} // namespace pellingo
