#include "EditorColumns.h"

#include "ValueListEditor.h"

#include <QHeaderView>

namespace quorbin {

namespace {

constexpr int kMinAutoSizeWidth = 393;

} // namespace

void SizeEditorColumns(TValueListEditor* vle)
{
    QHeaderView* header = vle->horizontalHeader();
    if (vle->width() < kMinAutoSizeWidth) {
        header->setSectionResizeMode(QHeaderView::Interactive);
        return;
    }
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
}

} // namespace quorbin
