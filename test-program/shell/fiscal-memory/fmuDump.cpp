/*
 * Builds the modal dump dialog: a table whose header and rows come from DumpGridHeader and
 * DumpGridRows, with Save and Compare handing the raw bytes it keeps to the dump file helpers.
 * ShowDumpDlg creates the dialog on the stack, calls SetDump before ShowModal, and the dialog is
 * destroyed when ShowModal returns.
 */
#include "fmuDump.h"

#include "Application.h"
#include "DumpFile.h"
#include "DumpFormat.h"
#include "ui_fmuDump.h"

#include <QHeaderView>
#include <QTableWidgetItem>

namespace quorbin {

namespace {

constexpr int kOffsetColumnWidth = 60;

} // namespace

TfmDump::TfmDump(QWidget* parent)
    : TBaseForm(parent, Qt::Dialog)
    , FUi(std::make_unique<Ui::TfmDump>())
{
    FUi->setupUi(this);
    const QStringList header = DumpGridHeader();
    // The column count follows the header (the offset plus 16 byte columns), so the grid's shape
    // is decided in DumpFormat alone.
    FUi->Grid->setColumnCount(static_cast<int>(header.size()));
    FUi->Grid->setHorizontalHeaderLabels(header);
    FUi->Grid->verticalHeader()->hide();
    // Each row is the font height plus 4 pixels, which keeps the hex grid dense.
    FUi->Grid->verticalHeader()->setDefaultSectionSize(FUi->Grid->fontMetrics().height() + 4);
    FUi->Grid->setColumnWidth(0, kOffsetColumnWidth);
    // Column 0 holds the six-digit offset; each byte column is 28 pixels, enough for two hex
    // digits.
    for (int c = 1; c < header.size(); ++c) FUi->Grid->setColumnWidth(c, 28);
    connect(FUi->btnSave, &QPushButton::clicked, this, [this] { common::Guarded([this] { Save(); }, this); });
    connect(FUi->btnCompare, &QPushButton::clicked, this, [this] { common::Guarded([this] { Compare(); }, this); });
    connect(FUi->btnClose, &QPushButton::clicked, this, [this] { SetModalResult(common::mrCancel); });
    SetCancelButton(FUi->btnClose);
}

TfmDump::~TfmDump() = default;

void TfmDump::SetDump(const QByteArray& dump)
{
    // The raw bytes are kept so that Save and Compare work on the dump itself, not on the grid's
    // text.
    FDump = dump;
    const std::vector<QStringList> rows = DumpGridRows(FDump);
    // An empty dump still gives one row, offset 000000 with blank cells.
    FUi->Grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        // The table takes ownership of each new item.
        for (int c = 0; c < rows[r].size(); ++c) FUi->Grid->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    }
}

void TfmDump::Save()
{
    SaveDumpAs(this, FDump);
}

void TfmDump::Compare()
{
    CompareDumpWithReference(this, FDump);
}

void ShowDumpDlg(QWidget* owner, const QByteArray& dump)
{
    TfmDump dialog(owner);
    dialog.SetDump(dump);
    dialog.ShowModal();
}

} // namespace quorbin

#include "moc_fmuDump.cpp"
