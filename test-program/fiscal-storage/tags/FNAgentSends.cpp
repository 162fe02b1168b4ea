/*
 * Sends the agent and supplier tags through the driver from values already read off the page. In
 * position mode the agent data and the supplier data each go as one structured tag of the current
 * item, 1223 or 1224, built with AddTagStr between BeginSTLVTag and SendSTLVTagOperation. In
 * document mode each field goes alone with SendTagStr. An unchecked field sends nothing, and a
 * list tag sends one tag per item.
 */
#include "FNAgentSends.h"

#include "SplitDelimitedList.h"

namespace quorbin {

namespace {

// The values of a checked field: the items of a list, or the text itself.
QStringList ValuesOf(const TAgentField& field)
{
    // An unchecked field yields no values, so neither AddField nor SendField sends a tag for it.
    if (!field.checked) return {};
    // For example, 1171 with the text "a, b" gives "a" and "b", which become two tags.
    return IsListTag(field.tag) ? splitDelimitedList(field.text) : QStringList{field.text};
}

void AddField(TDriver& drv, const TAgentField& field)
{
    for (const QString& value : ValuesOf(field)) drv.AddTagStr(field.tag, value.toStdU16String());
}

void SendField(TDriver& drv, const TAgentField& field)
{
    for (const QString& value : ValuesOf(field)) drv.SendTagStr(field.tag, value.toStdU16String());
}

} // namespace

bool IsListTag(int tag)
{
    return tag == 1075 || tag == 1073 || tag == 1074 || tag == 1171;
}

void SendAgentSign(TDriver& drv, const TAgentValues& values, bool position)
{
    // The sign is an integer tag of type 0: 1222 when bound to the item, 1057 for the document.
    drv.setTagNumber(position ? 1222 : 1057);
    drv.setTagType(0);
    drv.setTagValueInt(values.sign);
    TDriver::Check(position ? drv.FNSendTagOperation() : drv.FNSendTag());
}

void SendAgentData(TDriver& drv, const TAgentValues& values, bool position)
{
    if (!position) {
        for (const TAgentField& field : values.agentFields) SendField(drv, field);
        return;
    }
    drv.BeginSTLVTag(1223);
    for (const TAgentField& field : values.agentFields) AddField(drv, field);
    drv.SendSTLVTagOperation(1223);
}

void SendSupplierINN(TDriver& drv, const TAgentValues& values)
{
    drv.SendTagStrOperation(1226, values.supplierINN.toStdU16String());
}

void SendSupplierData(TDriver& drv, const TAgentValues& values, bool position)
{
    // In document mode only the phones go; the supplier's name is left out.
    if (!position) {
        SendField(drv, values.supplierPhones);
        return;
    }
    drv.BeginSTLVTag(1224);
    AddField(drv, values.supplierPhones);
    AddField(drv, values.supplierName);
    drv.SendSTLVTagOperation(1224);
}

} // namespace quorbin
