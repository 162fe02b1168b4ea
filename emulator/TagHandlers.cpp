// Fiscal-storage tags sent ahead of a document or an item, and structured tags built from them.
#include "Handlers.h"
#include "VirtualRegister.h"

namespace emu {

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

void PutLE(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string Tlv(int tag, const std::string& value)
{
    std::string out;
    PutLE(out, static_cast<std::uint16_t>(tag), 2);
    PutLE(out, static_cast<std::uint16_t>(value.size()), 2);
    return out + value;
}

// The tag of the request as TLV bytes; false for a type this register does not take.
bool TagFromRequest(Call& c, std::string& tlv)
{
    Integer tag = c.in.TagNumber();
    if (tag < 1 || tag > 0xFFFF)
        return false;
    std::string value;
    switch (c.in.TagType()) {
    case 0: PutLE(value, static_cast<std::uint8_t>(c.in.TagValueInt()), 1); break;
    case 1: PutLE(value, static_cast<std::uint16_t>(c.in.TagValueInt()), 2); break;
    case 2: PutLE(value, static_cast<std::uint32_t>(c.in.TagValueInt()), 4); break;
    case 6: PutLE(value, static_cast<std::uint32_t>(vontel::DateToUnixTime(c.in.TagValueDateTime())), 4); break;
    case 7:
    case 9: value = vontel::TextToBytes(c.in.TagValueStr()); break;
    default: return false;
    }
    if (value.size() > 0xFFFF)
        return false;
    tlv = Tlv(tag, value);
    return true;
}

Integer FNAddTag(Call& c)
{
    Transient& t = c.device.transient();
    if (!t.stlvOpen)
        return rc::BadOperation;
    std::string tlv;
    if (!TagFromRequest(c, tlv))
        return rc::BadParameters;
    t.stlvData += tlv;
    return rc::Ok;
}

// A tag for the document or for its current item.
Integer AppendTag(Call& c, std::vector<std::string>& target)
{
    std::string tlv;
    if (!TagFromRequest(c, tlv))
        return rc::BadParameters;
    target.push_back(tlv);
    return rc::Ok;
}

Integer FNSendTag(Call& c)
{
    return AppendTag(c, c.device.transient().documentTags);
}

Integer FNSendTagOperation(Call& c)
{
    return AppendTag(c, c.device.transient().operationTags);
}

Integer FNBeginSTLVTag(Call& c)
{
    Integer tag = c.in.TagNumber();
    if (tag < 1 || tag > 0xFFFF)
        return rc::BadParameters;
    Transient& t = c.device.transient();
    t.stlvOpen = true;
    t.stlvTag = tag;
    t.stlvData.clear();
    return rc::Ok;
}

// Ends the structured tag begun with the same number and hands it to the document or the item.
Integer FinishSTLV(Call& c, std::vector<std::string>& target)
{
    Transient& t = c.device.transient();
    if (!t.stlvOpen)
        return rc::BadOperation;
    if (c.in.TagNumber() != t.stlvTag)
        return rc::BadParameters;
    target.push_back(Tlv(t.stlvTag, t.stlvData));
    t.stlvOpen = false;
    t.stlvData.clear();
    return rc::Ok;
}

Integer FNSendSTLVTag(Call& c)
{
    return FinishSTLV(c, c.device.transient().documentTags);
}

Integer FNSendSTLVTagOperation(Call& c)
{
    return FinishSTLV(c, c.device.transient().operationTags);
}

} // namespace

void RegisterTagHandlers(HandlerTable& table)
{
    table.add(vontel::MethodId::FNAddTag, FNAddTag);
    table.add(vontel::MethodId::FNSendTag, FNSendTag);
    table.add(vontel::MethodId::FNSendTagOperation, FNSendTagOperation);
    table.add(vontel::MethodId::FNBeginSTLVTag, FNBeginSTLVTag);
    table.add(vontel::MethodId::FNSendSTLVTag, FNSendSTLVTag);
    table.add(vontel::MethodId::FNSendSTLVTagOperation, FNSendSTLVTagOperation);
}

} // namespace emu
