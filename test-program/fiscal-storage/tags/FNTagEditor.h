#pragma once
// The tag editor of "Теги ОФД" without its window: the list of tag types, which value controls
// each type uses, and the tag properties set from the editor's texts in the driver's order.
#include "TDriver.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <span>

namespace quorbin {

struct TTagTypeItem {
    const char* text; // a resource text
    int type;
};
// In list order.
std::span<const TTagTypeItem> TagTypeItems();
// The list index of the item carrying type; -1 when none does.
int TagTypeIndex(int type);

// The value controls in use for a tag type.
struct TTagValueControls {
    bool intValue = false;
    bool strValue = false;
    bool fvlnValue = false;
    bool binValue = false;
    bool length = false;
    bool dateTime = false;
    friend bool operator==(const TTagValueControls&, const TTagValueControls&) = default;
};
// Nothing for 10 and the types above 11: the controls stay as they are.
std::optional<TTagValueControls> TagValueControls(int type);

// The editor's texts and the controls in use.
struct TTagEditorValues {
    int type = -1; // the selected item's tag type; -1 when no item is selected
    QString number, intValue, strValue, fvlnValue, length, binValue;
    QDateTime dateTime;
    TTagValueControls enabled;
};
// TagNumber, TagType, then the value of each control in use, in the driver's order. With no type
// selected nothing is set and common::EError says so. A text that is no number raises
// vontel::ConversionError when its turn comes, after the properties set before it.
void SetTagProperties(TDriver& drv, const TTagEditorValues& values);

} // namespace quorbin
