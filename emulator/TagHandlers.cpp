// Fiscal-storage tags sent ahead of a document or into its current item, structured tags built
// from them, the customer's and sender's addresses and the user's attribute, a tag's description
// from the storage's dictionary and a tag encoded without sending it.
#include "FNTagCoding.h"
#include "FNTagDictionary.h"
#include "Handlers.h"
#include "VirtualRegister.h"

#include "BinUtils.h"

namespace emu {

namespace {

using vontel::Integer;
namespace rc = vontel::rc;

constexpr int kSTLVType = 8;

bool ValidTag(Integer tag) { return tag >= 1 && tag <= 0xFFFF; }

// The tag of the request as a TLV record; a structured tag (type 8) takes the one being built with
// the same number (and ends it), or is empty. False for a type this storage does not take.
bool TagFromRequest(Call& c, std::string& tlv)
{
    const Integer tag = c.in.TagNumber();
    if (!ValidTag(tag))
        return false;
    if (c.in.TagType() == kSTLVType) {
        Transient& t = c.device.transient();
        std::string value;
        if (t.stlvOpen && t.stlvTag == tag) {
            value = t.stlvData;
            t.stlvOpen = false;
            t.stlvData.clear();
        }
        tlv = TagRecord(tag, value);
        return true;
    }
    TagInput in;
    in.type = c.in.TagType();
    in.intValue = static_cast<std::uint32_t>(c.in.TagValueInt());
    in.str = vontel::TextToBytes(c.in.TagValueStr());
    in.unixTime = c.in.TagValueDateTime().value;
    in.length = c.in.TagValueLength();
    in.fvln = c.in.TagValueFVLND();
    in.bin = vontel::TextToBytes(c.in.TagValueBin());
    in.vln = vontel::ToUtf8(c.in.TagValueVLN());
    auto value = EncodeTagValue(in);
    if (!value)
        return false;
    tlv = TagRecord(tag, *value);
    return true;
}

Integer FNAddTag(Call& c)
{
    Transient& t = c.device.transient();
    if (!t.stlvOpen)
        return rc::BadOperation;
    if (c.in.TagType() == kSTLVType)
        return rc::BadParameters; // one level only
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
    if (!ValidTag(tag))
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
    target.push_back(TagRecord(t.stlvTag, t.stlvData));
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

// The tag as TLV in hex, kept out of the document.
Integer GetTagAsTLV(Call& c)
{
    std::string tlv;
    if (!TagFromRequest(c, tlv))
        return rc::BadParameters;
    std::string hex = common::StrToHex(tlv);
    std::erase(hex, ' ');
    c.out.setTLVDataHex(vontel::FromUtf8(hex));
    return rc::Ok;
}

Integer FNGetTagDescription(Call& c)
{
    const FNTagInfo* info = FindFNTag(c.in.TagNumber());
    if (!info)
        return rc::BadParameters;
    c.out.setTagType(info->type);
    c.out.setTagValueLength(info->maxLength);
    c.out.setTagDescription(vontel::FromUtf8(info->description));
    return rc::Ok;
}

Integer SendDocumentString(Call& c, int tag, const vontel::Text& value, std::size_t maxLength)
{
    const std::string bytes = vontel::TextToBytes(value);
    if (bytes.empty() || bytes.size() > maxLength)
        return rc::BadParameters;
    c.device.transient().documentTags.push_back(TagRecord(tag, bytes));
    return rc::Ok;
}

Integer FNSendCustomerEmail(Call& c) { return SendDocumentString(c, 1008, c.in.CustomerEmail(), 64); }

Integer FNSendSenderEmail(Call& c) { return SendDocumentString(c, 1117, c.in.EmailAddress(), 64); }

Integer FNSendUserAttribute(Call& c)
{
    const std::string name = vontel::TextToBytes(c.in.UserAttributeName());
    const std::string value = vontel::TextToBytes(c.in.UserAttributeValue());
    if (name.size() > 64 || value.size() > 256)
        return rc::BadParameters;
    c.device.transient().documentTags.push_back(TagRecord(1084, TagRecord(1085, name) + TagRecord(1086, value)));
    return rc::Ok;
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
    table.add(vontel::MethodId::GetTagAsTLV, GetTagAsTLV, Access::Anyone);
    table.add(vontel::MethodId::FNGetTagDescription, FNGetTagDescription, Access::Anyone);
    table.add(vontel::MethodId::FNSendCustomerEmail, FNSendCustomerEmail);
    table.add(vontel::MethodId::FNSendSenderEmail, FNSendSenderEmail);
    table.add(vontel::MethodId::FNSendUserAttribute, FNSendUserAttribute);
}

} // namespace emu
