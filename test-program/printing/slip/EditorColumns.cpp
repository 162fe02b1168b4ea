#include "EditorColumns.h"

#include "ValueListEditor.h"

#include <QEvent>
#include <QHeaderView>
#include <QTimer>

#include <algorithm>

namespace quorbin {

namespace {

constexpr int kMinAutoSizeWidth = 393;

void SizeColumns(TValueListEditor* vle)
{
    QHeaderView* header = vle->horizontalHeader();
    if (vle->width() < kMinAutoSizeWidth) {
        // Room for the values too; the longest keys scroll into view.
        header->setSectionResizeMode(QHeaderView::Interactive);
        vle->resizeColumnToContents(0);
        const int room = vle->viewport()->width();
        vle->setColumnWidth(0, std::min(vle->columnWidth(0), room * 3 / 5));
        vle->setColumnWidth(1, std::max(room - vle->columnWidth(0), room * 2 / 5));
        return;
    }
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
}

class ColumnFitter : public QObject {
public:
    explicit ColumnFitter(TValueListEditor* vle) : QObject(vle), FEditor(vle)
    {
        // The names come after the editor is made: the column is fitted to them as they come.
        QAbstractItemModel* model = vle->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFitter::Later);
        connect(model, &QAbstractItemModel::modelReset, this, &ColumnFitter::Later);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == FEditor && event->type() == QEvent::Resize) SizeColumns(FEditor);
        return false;
    }

private:
    // Once for a whole fill of rows.
    void Later()
    {
        if (FPending) return;
        FPending = true;
        QTimer::singleShot(0, this, [this] {
            FPending = false;
            SizeColumns(FEditor);
        });
    }

    TValueListEditor* FEditor;
    bool FPending = false;
};

} // namespace

void FitEditorColumns(TValueListEditor* vle)
{
    vle->installEventFilter(new ColumnFitter(vle));
    SizeColumns(vle);
}

} // namespace quorbin
