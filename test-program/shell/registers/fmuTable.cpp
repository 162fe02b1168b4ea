/*
 * Settings-table page: each button copies the table, field and row numbers from the spin boxes
 * into the driver's properties, calls one driver method, and, only when the result code is zero,
 * shows what the driver then reports in the memo and the value edit. Every operation sets all the
 * properties it needs again before its call, so no button depends on an earlier one. The field
 * report is built from the driver's field properties after GetFieldStruct, ReadTable or
 * WriteTable. InitTable runs only after a confirmed question. Export and import use the file name
 * in the edit, which ChooseFileName can fill from a save dialog.
 */
#include "fmuTable.h"

#include "Dialogs.h"
#include "FormRegistry.h"
#include "MemoReport.h"
#include "QtText.h"
#include "RegisterLines.h"
#include "SaveFile.h"
#include "ui_fmuTable.h"
#include "untDriver.h"

namespace quorbin {

namespace {

using common::GetResQ;

// Converts the driver's UTF-16 text into a QString.
QString Q(const vontel::Text& text)
{
    return QString::fromStdU16String(text);
}

// Reads the field properties the driver holds after its last field call; a non-empty indent is
// handed to FieldLines, which puts it before the name and size lines but not before the type line.
QStringList FieldLinesOf(TDriver& drv, const QString& indent = {})
{
    return FieldLines(Q(drv.FieldName()), drv.FieldType(), drv.FieldSize(), drv.MINValueOfField(), drv.MAXValueOfField(), indent);
}

} // namespace

TfmTable::TfmTable(QWidget* parent)
    : TPage(parent)
    , FUi(std::make_unique<Ui::TfmTable>())
{
    FUi->setupUi(this);
    ConnectOperation(FUi->btnGetTableStruct, &TfmTable::GetTableStruct);
    ConnectOperation(FUi->btnGetFieldStruct, &TfmTable::GetFieldStruct);
    ConnectOperation(FUi->btnReadTable, &TfmTable::ReadTable);
    ConnectOperation(FUi->btnWriteTable, &TfmTable::WriteTable);
    ConnectOperation(FUi->btnShowTablesDlg, &TfmTable::ShowTablesDlg);
    ConnectOperation(FUi->btnInitTable, &TfmTable::InitTable);
    ConnectOperation(FUi->btnExportTables, &TfmTable::ExportTables);
    ConnectOperation(FUi->btnImportTables, &TfmTable::ImportTables);
    connect(FUi->btnFileName, &QToolButton::clicked, this, &TfmTable::ChooseFileName);
}

TfmTable::~TfmTable() = default;

void TfmTable::GetTableStruct()
{
    // Cleared first, so a refused call leaves the memo empty instead of showing the previous
    // report.
    FUi->Memo->clear();
    TDriver& drv = Driver();
    drv.setTableNumber(FUi->seTableNumber->value());
    // A non-zero result code ends the operation with nothing shown.
    if (drv.GetTableStruct() != 0) return;
    ShowReport(FUi->Memo, TableStructLines(Q(drv.TableName()), drv.RowNumber(), drv.FieldNumber()));
}

void TfmTable::GetFieldStruct()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    drv.setTableNumber(FUi->seTableNumber->value());
    drv.setFieldNumber(FUi->seFieldNumber->value());
    if (drv.GetFieldStruct() != 0) return;
    ShowReport(FUi->Memo, FieldLinesOf(drv));
}

void TfmTable::ReadTable()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    drv.setTableNumber(FUi->seTableNumber->value());
    drv.setFieldNumber(FUi->seFieldNumber->value());
    drv.setRowNumber(FUi->seRowNumber->value());
    if (drv.ReadTable() != 0) return;
    ShowReport(FUi->Memo, FieldLinesOf(drv));
    // For a number field the integer is shown unsigned, so a read -1 appears as 4294967295; for a
    // string field the string is shown as it is.
    FUi->edtValue->setText(FieldValueText(drv.FieldType(), Q(drv.ValueOfFieldString()), drv.ValueOfFieldInteger()));
}

void TfmTable::WriteTable()
{
    FUi->Memo->clear();
    TDriver& drv = Driver();
    drv.setTableNumber(FUi->seTableNumber->value());
    drv.setFieldNumber(FUi->seFieldNumber->value());
    drv.setRowNumber(FUi->seRowNumber->value());
    // Always as text: the driver converts it for a number field.
    drv.setValueOfFieldString(FUi->edtValue->text().toStdU16String());
    if (drv.WriteTable() != 0) return;
    // The report starts with a "Структура поля:" heading, and the field lines follow with a
    // four-space indent.
    ShowReport(FUi->Memo, QStringList{GetResQ("Структура поля") + u':'} + FieldLinesOf(drv, QStringLiteral("    ")));
    // The edit shows the value the driver reports after the write, not the text that was typed.
    FUi->edtValue->setText(FieldValueText(drv.FieldType(), Q(drv.ValueOfFieldString()), drv.ValueOfFieldInteger()));
}

void TfmTable::ShowTablesDlg()
{
    TDriver& drv = Driver();
    // Passes the native handle of this page's top-level window to the driver before it opens its
    // tables dialog.
    drv.setParentWnd(static_cast<vontel::Integer>(window()->winId()));
    drv.ShowTablesDlg();
}

void TfmTable::InitTable()
{
    // Every setting goes back to its factory value: Enter must not do that.
    const auto answer = common::GetDialogs().ask(this, GetResQ("Инициализировать таблицы"), GetResQ("Вы уверены?"),
                                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning, QMessageBox::No);
    // No is the default button, so Enter, No or closing the box all leave the tables untouched.
    if (answer != QMessageBox::Yes) return;
    Driver().InitTable();
}

void TfmTable::ExportTables()
{
    TDriver& drv = Driver();
    // The file name is sent exactly as typed; an empty name is not checked here.
    drv.setFileName(FUi->edtFileName->text().toStdU16String());
    drv.ExportTables();
}

void TfmTable::ImportTables()
{
    TDriver& drv = Driver();
    drv.setFileName(FUi->edtFileName->text().toStdU16String());
    drv.ImportTables();
}

void TfmTable::ChooseFileName()
{
    // Offers the current name as the start, a CSV filter and "csv" as the default suffix, so a
    // name typed without an extension comes back as "….csv".
    const QString name = common::AskSaveFileName(
        this, {GetResQ("Сохранить"), FUi->edtFileName->text(), QStringLiteral("CSV (*.csv);;ALL (*.*)"), QStringLiteral("csv")});
    // An empty result means the dialog was cancelled, and the previous name is kept.
    if (!name.isEmpty()) FUi->edtFileName->setText(name);
}

QUORBIN_REGISTER_PAGE(TfmTable)

} // namespace quorbin

#include "moc_fmuTable.cpp"
