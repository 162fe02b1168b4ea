/*
 * Holds the tag editor's logic without its widgets. It keeps the type list that the combo box
 * shows, maps a type to the value controls it needs, and copies the editor's texts into the
 * driver's tag properties. Each text is parsed only when its property is set, so a bad text stops
 * the sequence partway.
 */
#include "FNTagEditor.h"

#include "BinUtils.h"
#include "EError.h"
#include "FieldNumbers.h"
#include "NumberKeys.h"
#include "QtText.h"

#include <QLocale>

namespace quorbin {

namespace {

// Leaves the text unchanged; it only marks the resource texts in the table.
#define tr_noop(text) text

// The list is not sorted by type: 11 sits between 3 and 5, so the list index and the type differ
// after the fourth item.
constexpr TTagTypeItem kTagTypes[] = {
    {tr_noop("0. Тип Byte"), 0},
    {tr_noop("1. Тип Uint16"), 1},
    {tr_noop("2. Тип UInt32"), 2},
    {tr_noop("3. Тип VLN"), 3},
    {tr_noop("11. Тип FVLN"), 11},
    {tr_noop("5. Тип \"битовое поле\""), 5},
    {tr_noop("6. Тип UnixTime\""), 6},
    {tr_noop("7. Тип \"строка\"\""), 7},
    {tr_noop("8. Тип STLV"), 8},
    {tr_noop("9. Тип ByteArray"), 9},
};

} // namespace

std::span<const TTagTypeItem> TagTypeItems()
{
    return kTagTypes;
}

int TagTypeIndex(int type)
{
    // This is a linear search. For example, 11 gives index 4, and 4 gives -1 because no item
    // carries it.
    for (std::size_t i = 0; i < std::size(kTagTypes); ++i) {
        if (kTagTypes[i].type == type) return static_cast<int>(i);
    }
    return -1;
}

std::optional<TTagValueControls> TagValueControls(int type)
{
    TTagValueControls c;
    switch (type) {
    case 0:
    case 1:
    // Byte, Uint16 and UInt32 all take their value from the integer edit.
    case 2: c.intValue = true; break;
    case 3:
    case 5: c.binValue = c.length = true; break;
    case 4:
    // Types 4 and 11 both use the FVLN edit and a length.
    case 11: c.fvlnValue = c.length = true; break;
    case 6: c.dateTime = true; break;
    case 7: c.strValue = true; break;
    case 8:
    // Types 8 and 9 return a value with every control off, unlike the default case, which returns
    // nothing and leaves the controls as they are.
    case 9: break;
    default: return std::nullopt;
    }
    return c;
}

void SetTagProperties(TDriver& drv, const TTagEditorValues& v)
{
    // A lookup can answer a type that the list lacks: then no item is selected.
    if (v.type < 0) throw common::EError(common::GetRes("Не выбран тип тега"));
    // IntOfText runs before setTagNumber, so a bad number text sets nothing at all.
    drv.setTagNumber(IntOfText(v.number));
    drv.setTagType(v.type);
    // The low 32 bits of the 64-bit value.
    if (v.enabled.intValue) drv.setTagValueInt(static_cast<vontel::Integer>(static_cast<std::uint32_t>(Int64OfText(v.intValue))));
    if (v.enabled.strValue) drv.setTagValueStr(v.strValue.toStdU16String());
    if (v.enabled.fvlnValue) drv.setTagValueFVLND(FloatOfField(v.fvlnValue, "TagValueFVLND"));
    if (v.enabled.binValue) {
        // The length text is parsed here for the byte conversion and again at the end for
        // TagValueLength.
        const std::string bytes = common::IntToBin(Int64OfText(v.binValue), IntOfText(v.length));
        drv.setTagValueBin(vontel::BytesToText(bytes));
    }
    if (v.enabled.dateTime) {
        const QDateTime t = v.dateTime;
        const QDate d = t.date();
        const QTime tm = t.time();
        drv.setTagValueDateTime(vontel::DateFromParts(d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second()));
    }
    // The length is set last, after the value it belongs to.
    if (v.enabled.length) drv.setTagValueLength(IntOfText(v.length));
}

} // namespace quorbin
