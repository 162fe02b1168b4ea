#pragma once
// "Чтение смен" of the journal: the control tape or the totals of a range of sessions, kept and shown line by line, with counters and progress, saved as a text file.
#include "Page.h"

#include <QStringList>

#include <memory>

namespace Ui {
class TfmEJReadJournal;
}

namespace quorbin {

class TPageLoop;

class TfmEJReadJournal : public TPage {
    Q_OBJECT
public:
    explicit TfmEJReadJournal(QWidget* parent = nullptr);
    ~TfmEJReadJournal() override;

private:
    void Read(bool totals);
    void SaveData();
    void ClearMemo();
    void ChooseFont();

    TPageLoop* FLoop = nullptr;
    QStringList FLines;
    qint32 FLineCount = 0;
    QString FFileName;
    std::unique_ptr<Ui::TfmEJReadJournal> FUi;
};

} // namespace quorbin
