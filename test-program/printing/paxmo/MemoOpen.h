#pragma once
// "Открыть" of the Paxmo-K memo pages: the chosen text file into the memo; a file error reaches a
// message box.
class QAbstractButton;
class QPlainTextEdit;
class QWidget;

namespace quorbin {

void ConnectOpenButton(QWidget* page, QAbstractButton* open, QPlainTextEdit* memo);

} // namespace quorbin
