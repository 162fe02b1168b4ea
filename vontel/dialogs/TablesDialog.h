#pragma once
// The driver's table editor (ShowTablesDlg): the register's tables in a list, the fields of one
// row with their values, and a value edited in place written at once. The register checks every
// value; one it refuses is reported with its error and the field shows the value it keeps.
#include "Vontel.h"

#include <QDialog>

#include <vector>

class QLabel;
class QListWidget;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;

namespace vontel {

class TablesDialog : public QDialog {
    Q_OBJECT
public:
    TablesDialog(Vontel& driver, QWidget* parent = nullptr);

    // The result of the last driver call, what ShowTablesDlg answers.
    Integer LastResult() const { return lastResult_; }

private:
    struct Table {
        Integer number;
        QString name;
        Integer rows;
        Integer fields;
    };

    void LoadTables();
    void ShowTable(int index);
    void ShowRow();
    void FieldEdited(QTableWidgetItem* item);
    // The cell's text for the field just read or written.
    QString FieldValue() const;
    bool Succeeded(Integer code);

    Vontel& driver_;
    std::vector<Table> tables_;
    QListWidget* lstTables_;
    QSpinBox* seRow_;
    QLabel* lblRows_;
    QTableWidget* grdFields_;
    bool filling_ = false;
    Integer lastResult_ = 0;
};

// Makes ShowTablesDlg open the editor over the calling driver object, on the window of ParentWnd
// when it is one of the program's.
void InstallTablesDialog();

} // namespace vontel
