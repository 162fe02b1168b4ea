/*
 * Builds the value-list grid on QTableWidget, with a delegate that reads per-row settings from
 * data roles on each value item: pick-list entries, their codes and the read-only mark. Every
 * change made by code raises FUpdating around itself, and the itemChanged handler emits
 * ValueEdited only when FUpdating is zero. This way only the operator's edits in the value column
 * reach listeners.
 */
#include "ValueListEditor.h"

#include "QtText.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace quorbin {

namespace {

constexpr int kKeyColumn = 0;
constexpr int kValueColumn = 1;
// Custom roles start above Qt::UserRole, so they never collide with the display and edit roles
// that hold the cell text.
constexpr int kPickItemsRole = Qt::UserRole + 1;
constexpr int kPickCodesRole = Qt::UserRole + 2;
constexpr int kReadOnlyRole = Qt::UserRole + 3;

// Paints through the editor's cell handler and edits pick-list rows with a drop-down.
class ValueListDelegate : public QStyledItemDelegate {
public:
    explicit ValueListDelegate(TValueListEditor* editor)
        : QStyledItemDelegate(editor)
        , m_editor(editor)
    {
    }

    // If no handler is set, or the handler returns false, the cell gets the default painting.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (const auto& draw = m_editor->DrawCell()) {
            if (draw(m_editor, painter, index.column(), index.row(), option.rect, option)) return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QStringList items = index.data(kPickItemsRole).toStringList();
        if (items.isEmpty()) return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        combo->addItems(items);
        // Choosing an entry is the whole edit.
        auto* self = const_cast<ValueListDelegate*>(this);
        // activated fires on every choice the operator makes, even of the entry already shown. The
        // value is therefore committed and the drop-down closed at once, not on focus loss.
        connect(combo, &QComboBox::activated, self, [self, combo] {
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // findText gives -1 for a value that is not in the list, which leaves the drop-down
            // with no selection.
            combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // With no selection, the stored value is left as it was rather than cleared.
            if (combo->currentIndex() >= 0) model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    TValueListEditor* m_editor;
};

} // namespace

TValueListEditor::TValueListEditor(QWidget* parent)
    : QTableWidget(0, 2, parent)
{
    setHorizontalHeaderLabels({common::GetResQ("Параметр"), common::GetResQ("Значение")});
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionResizeMode(kKeyColumn, QHeaderView::Interactive);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setItemDelegate(new ValueListDelegate(this));
    // Only value-column changes count. Key items are never editable, so any change to them comes
    // from code.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!FUpdating && item->column() == kValueColumn) emit ValueEdited(item->row());
    });
}

int TValueListEditor::AppendRow(const QString& key, const QString& value)
{
    // FUpdating is a counter, not a flag, so these guarded sections may nest inside each other.
    ++FUpdating;
    const int row = rowCount();
    insertRow(row);
    auto* keyItem = new QTableWidgetItem(key);
    keyItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    setItem(row, kKeyColumn, keyItem);
    setItem(row, kValueColumn, new QTableWidgetItem(value));
    --FUpdating;
    return row;
}

void TValueListEditor::ClearRows()
{
    ++FUpdating;
    setRowCount(0);
    --FUpdating;
}

QString TValueListEditor::Key(int row) const
{
    const QTableWidgetItem* it = item(row, kKeyColumn);
    return it ? it->text() : QString();
}

QTableWidgetItem* TValueListEditor::ValueItem(int row) const
{
    return item(row, kValueColumn);
}

QString TValueListEditor::Value(int row) const
{
    const QTableWidgetItem* it = ValueItem(row);
    return it ? it->text() : QString();
}

void TValueListEditor::SetValue(int row, const QString& value)
{
    if (QTableWidgetItem* it = ValueItem(row)) {
        ++FUpdating;
        it->setText(value);
        --FUpdating;
    }
}

// Scans rows in order. With duplicate keys, only the first row can be reached by key.
int TValueListEditor::FindRow(const QString& key) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (Key(row) == key) return row;
    }
    return -1;
}

void TValueListEditor::SetPickList(int row, const QStringList& items, const QList<int>& codes)
{
    QTableWidgetItem* it = ValueItem(row);
    if (!it) return;
    ++FUpdating;
    it->setData(kPickItemsRole, items);
    // The codes are stored as a QVariantList so that PickCodes can read them back with toList and
    // toInt. Editability is not changed here: SetRowReadOnly decides it from the pick list present
    // when it is called, so the list must be set first.
    QVariantList codeList;
    for (int code : codes) codeList << code;
    it->setData(kPickCodesRole, codeList);
    --FUpdating;
}

QStringList TValueListEditor::PickItems(int row) const
{
    const QTableWidgetItem* it = ValueItem(row);
    return it ? it->data(kPickItemsRole).toStringList() : QStringList();
}

QList<int> TValueListEditor::PickCodes(int row) const
{
    QList<int> codes;
    if (const QTableWidgetItem* it = ValueItem(row)) {
        for (const QVariant& code : it->data(kPickCodesRole).toList()) codes << code.toInt();
    }
    return codes;
}

// A read-only row with a pick list is still chosen from its list; without one it is not edited.
void TValueListEditor::SetRowReadOnly(int row, bool readOnly)
{
    QTableWidgetItem* it = ValueItem(row);
    if (!it) return;
    ++FUpdating;
    it->setData(kReadOnlyRole, readOnly);
    // Example: a read-only row with entries keeps ItemIsEditable, so its drop-down still opens; a
    // read-only row without entries loses it.
    const bool editable = !readOnly || !PickItems(row).isEmpty();
    it->setFlags(editable ? it->flags() | Qt::ItemIsEditable : it->flags() & ~Qt::ItemIsEditable);
    --FUpdating;
}

bool TValueListEditor::IsRowReadOnly(int row) const
{
    const QTableWidgetItem* it = ValueItem(row);
    // Reports the stored mark, not the flags, so a read-only pick row returns true here even
    // though its value can still be chosen.
    return it && it->data(kReadOnlyRole).toBool();
}

} // namespace quorbin

#include "moc_ValueListEditor.cpp"
