#pragma once
// "Таблицы": the structure and values of the device's settings tables, their editor, their
// initialisation and their file.
#include "Page.h"

#include <memory>

namespace Ui {
class TfmTable;
}

namespace quorbin {

class TfmTable : public TPage {
    Q_OBJECT
public:
    explicit TfmTable(QWidget* parent = nullptr);
    ~TfmTable() override;

private:
    void GetTableStruct();
    void GetFieldStruct();
    void ReadTable();
    void WriteTable();
    void ShowTablesDlg();
    void InitTable();
    void ExportTables();
    void ImportTables();
    void ChooseFileName();

    std::unique_ptr<Ui::TfmTable> FUi;
};

} // namespace quorbin
