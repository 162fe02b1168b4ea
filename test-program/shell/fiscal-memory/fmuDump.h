#pragma once
// The dump dialog: a dump as a hex grid (offset, then 16 bytes a row), saved raw or compared with
// a reference file.
#include "BaseForm.h"

#include <QByteArray>

#include <memory>

namespace Ui {
class TfmDump;
}

namespace quorbin {

class TfmDump : public common::TBaseForm {
    Q_OBJECT
public:
    explicit TfmDump(QWidget* parent = nullptr);
    ~TfmDump() override;

    // Takes the dump and fills the grid.
    void SetDump(const QByteArray& dump);

private:
    void Save();
    void Compare();

    std::unique_ptr<Ui::TfmDump> FUi;
    QByteArray FDump;
};

// Shows the dialog modally with the dump, then frees it.
void ShowDumpDlg(QWidget* owner, const QByteArray& dump);

} // namespace quorbin
