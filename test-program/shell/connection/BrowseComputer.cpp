/*
 * Asks for a computer name with a text dialog preset to the current name, through one replaceable
 * function for the process. ScopedBrowseComputer swaps in a replacement and puts back the one it
 * displaced when it is destroyed, so scopes must end in reverse order.
 */
#include "BrowseComputer.h"

#include <QInputDialog>

namespace quorbin {

namespace {

bool AskComputerName(QWidget* parent, QString& computerName, const QString& title)
{
    bool ok = false;
    const QString name = QInputDialog::getText(parent, title, title, QLineEdit::Normal, computerName, &ok);
    // The name is trimmed and stored only when the dialog is accepted.
    if (ok) computerName = name.trimmed();
    return ok;
}

TBrowseComputer& Current()
{
    static TBrowseComputer current = AskComputerName;
    return current;
}

} // namespace

bool BrowseComputer(QWidget* parent, QString& computerName, const QString& title)
{
    return Current()(parent, computerName, title);
}

ScopedBrowseComputer::ScopedBrowseComputer(TBrowseComputer replacement)
    : m_previous(std::exchange(Current(), std::move(replacement)))
{
}

ScopedBrowseComputer::~ScopedBrowseComputer()
{
    Current() = std::move(m_previous);
}

} // namespace quorbin
