/*
 * Hooks the button's click to load a file into the memo; any exception is shown over the page
 * instead of leaving the slot.
 */
#include "MemoOpen.h"

#include "MemoFile.h"
#include "Application.h"

#include <QAbstractButton>
#include <QPlainTextEdit>

#include <exception>

namespace quorbin {

void ConnectOpenButton(QWidget* page, QAbstractButton* open, QPlainTextEdit* memo)
{
    QObject::connect(open, &QAbstractButton::clicked, page, [page, memo] {
        try {
            LoadMemoFromFile(page, memo);
        } catch (...) {
            common::ShowException(std::current_exception(), page);
        }
    });
}

} // namespace quorbin
