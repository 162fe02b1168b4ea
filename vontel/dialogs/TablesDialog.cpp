/*
 * Runs the driver's table editor as a Qt dialog. Every driver call follows one pattern: set the
 * table, row and field numbers on the driver, call GetTableStruct, ReadTable or WriteTable, then
 * read the results back from driver properties. The constructor fills tables_ through LoadTables.
 * Choosing a table resets the row box, ShowRow refills the grid, and an edited value cell is
 * written back by FieldEdited. filling_ and signal blockers keep changes made by code from being
 * taken as edits, and Succeeded records each code for LastResult.
 */
#include "TablesDialog.h"

#include "Dialogs.h"
#include "QtText.h"
#include "ResultCodes.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vontel {

namespace {

using common::GetResQ;

// Past the last table the register answers 93; the bound keeps a register that never does finite.
constexpr Integer kMaxTables = 255;

// The enumerators are the grid's column indexes, and ColCount is the number of columns.
enum Column { ColNumber, ColName, ColValue, ColLimits, ColCount };

QString Q(const Text& text)
{
    return QString::fromStdU16String(text);
}

// Shows the 32-bit pattern as an unsigned number, so -1 appears as 4294967295.
QString Unsigned(Integer value)
{
    return QString::number(static_cast<quint32>(value));
}

QTableWidgetItem* ReadOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Only the editable flag is cleared, so the cell can still be selected; the value column gets
    // plain items and is the only editable one.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

TablesDialog::TablesDialog(Vontel& driver, QWidget* parent)
    : QDialog(parent)
    , driver_(driver)
    , lstTables_(new QListWidget(this))
    , seRow_(new QSpinBox(this))
    , lblRows_(new QLabel(this))
    , grdFields_(new QTableWidget(0, ColCount, this))
{
    setObjectName(QStringLiteral("TablesDialog"));
    setWindowTitle(GetResQ("Таблицы"));
    lstTables_->setObjectName(QStringLiteral("lstTables"));
    seRow_->setObjectName(QStringLiteral("seRow"));
    grdFields_->setObjectName(QStringLiteral("grdFields"));
    grdFields_->setHorizontalHeaderLabels(
        {GetResQ("№"), GetResQ("Поле"), GetResQ("Значение"), GetResQ("Пределы")});
    grdFields_->verticalHeader()->hide();
    grdFields_->setSelectionMode(QAbstractItemView::SingleSelection);
    grdFields_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    grdFields_->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    grdFields_->horizontalHeader()->setSectionResizeMode(ColNumber, QHeaderView::ResizeToContents);
    grdFields_->setColumnWidth(ColValue, 180);
    grdFields_->setColumnWidth(ColLimits, 150);
    lstTables_->setMinimumWidth(300);
    seRow_->setMinimum(1);

    auto* rowLine = new QHBoxLayout;
    auto* lblRow = new QLabel(GetResQ("Ряд:"), this);
    lblRow->setBuddy(seRow_);
    rowLine->addWidget(lblRow);
    rowLine->addWidget(seRow_);
    rowLine->addWidget(lblRows_);
    rowLine->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(rowLine);
    right->addWidget(grdFields_);
    auto* body = new QHBoxLayout;
    body->addWidget(lstTables_);
    body->addLayout(right, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(GetResQ("Закрыть"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnClose"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
    resize(900, 520);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected before LoadTables runs, so its setCurrentRow(0) already shows the first table.
    connect(lstTables_, &QListWidget::currentRowChanged, this, &TablesDialog::ShowTable);
    connect(seRow_, &QSpinBox::valueChanged, this, &TablesDialog::ShowRow);
    connect(grdFields_, &QTableWidget::itemChanged, this, &TablesDialog::FieldEdited);
    LoadTables();
}

bool TablesDialog::Succeeded(Integer code)
{
    // Stores every code, success or not, so LastResult reports the latest call.
    lastResult_ = code;
    if (code == rc::Ok) return true;
    common::GetDialogs().message(this, windowTitle(),
                                 GetResQ("Ошибка %1: %2").arg(code).arg(Q(driver_.ResultCodeDescription())),
                                 QMessageBox::Warning);
    return false;
}

void TablesDialog::LoadTables()
{
    for (Integer number = 1; number <= kMaxTables; ++number) {
        driver_.setTableNumber(number);
        const Integer code = driver_.GetTableStruct();
        // Code 93 after at least one table ends the list quietly; on table 1 it passes through
        // Succeeded and is reported as an error, as any other failure is.
        if (code == 93 && number > 1) break; // no more tables
        if (!Succeeded(code)) break;
        tables_.push_back({number, Q(driver_.TableName()), driver_.RowNumber(), driver_.FieldNumber()});
        lstTables_->addItem(QStringLiteral("%1. %2").arg(number).arg(tables_.back().name));
    }
    // Once a table has loaded, the code that ended the scan is not what the dialog reports; with
    // no tables, the failure stays.
    lastResult_ = tables_.empty() ? lastResult_ : rc::Ok;
    if (!tables_.empty()) lstTables_->setCurrentRow(0);
}

void TablesDialog::ShowTable(int index)
{
    // currentRowChanged gives -1 when the list has no current row.
    if (index < 0 || index >= static_cast<int>(tables_.size())) return;
    const Table& t = tables_[static_cast<std::size_t>(index)];
    lblRows_->setText(GetResQ("из %1").arg(t.rows));
    {
        // Signals are blocked while the range and value change, so ShowRow runs once below rather
        // than on each change.
        const QSignalBlocker block(seRow_);
        // A table reporting 0 rows still gets a maximum of 1, matching the minimum.
        seRow_->setMaximum(std::max<Integer>(1, t.rows));
        seRow_->setValue(1);
    }
    ShowRow();
}

QString TablesDialog::FieldValue() const
{
    // A nonzero FieldType means a string field; the values come from the most recent ReadTable or
    // WriteTable.
    return driver_.FieldType() ? Q(driver_.ValueOfFieldString()) : Unsigned(driver_.ValueOfFieldInteger());
}

void TablesDialog::ShowRow()
{
    const int index = lstTables_->currentRow();
    if (index < 0) return;
    const Table& t = tables_[static_cast<std::size_t>(index)];
    // Set while the grid is rebuilt, so the itemChanged signals that setItem causes are ignored by
    // FieldEdited.
    filling_ = true;
    grdFields_->setRowCount(0);
    for (Integer field = 1; field <= t.fields; ++field) {
        driver_.setTableNumber(t.number);
        driver_.setRowNumber(seRow_->value());
        driver_.setFieldNumber(field);
        // A failed read stops the loop and leaves the fields read so far on screen.
        if (!Succeeded(driver_.ReadTable())) break;
        const int row = grdFields_->rowCount();
        grdFields_->insertRow(row);
        grdFields_->setItem(row, ColNumber, ReadOnlyItem(QString::number(field)));
        grdFields_->setItem(row, ColName, ReadOnlyItem(Q(driver_.FieldName())));
        grdFields_->setItem(row, ColValue, new QTableWidgetItem(FieldValue()));
        grdFields_->setItem(row, ColLimits,
                            ReadOnlyItem(driver_.FieldType()
                                             ? GetResQ("строка, %1 симв.").arg(driver_.FieldSize())
                                             : QStringLiteral("%1..%2")
                                                   .arg(Unsigned(driver_.MINValueOfField()),
                                                        Unsigned(driver_.MAXValueOfField()))));
    }
    filling_ = false;
}

void TablesDialog::FieldEdited(QTableWidgetItem* item)
{
    if (filling_ || item->column() != ColValue) return;
    const Table& t = tables_[static_cast<std::size_t>(lstTables_->currentRow())];
    driver_.setTableNumber(t.number);
    driver_.setRowNumber(seRow_->value());
    // Grid row r holds field r + 1, because ShowRow inserts the fields in order from 1.
    driver_.setFieldNumber(item->row() + 1);
    // As text: the driver converts it for a number field.
    driver_.setValueOfFieldString(item->text().toStdU16String());
    const bool written = Succeeded(driver_.WriteTable());
    // Refused, the field shows what the register still keeps.
    if (!written && driver_.ReadTable() != rc::Ok) return;
    // Blocked so that setText does not re-enter FieldEdited.
    const QSignalBlocker block(grdFields_);
    item->setText(FieldValue());
}

void InstallTablesDialog()
{
    Vontel::SetShowTablesDlgHandler([](Vontel& driver) -> Integer {
        // ParentWnd is taken as a native window id; QWidget::find gives null for windows outside
        // this program, and the dialog is then shown without a parent.
        QWidget* parent = QWidget::find(static_cast<WId>(driver.ParentWnd()));
        TablesDialog dialog(driver, parent ? parent->window() : nullptr);
        dialog.exec();
        return dialog.LastResult();
    });
}

} // namespace vontel

#include "moc_TablesDialog.cpp"
