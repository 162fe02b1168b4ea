/*
 * Fills a TQor_Cassa record from a service answer in JSON. A table maps each answer member name to
 * a pointer to the record field of the matching type, so one loop sets strings, flags and numbers
 * by name. ParseJsonSimple walks the top object's members in order and sends "MerchantData" to the
 * merchant list. ServiceErrorMessage runs the same path on a fresh record to get the error text
 * alone.
 */
#include "QorCassa.h"

#include "JsonText.h"

#include <variant>

namespace nimbar {

namespace {

using FieldRef = std::variant<QString TQor_Cassa::*, bool TQor_Cassa::*, int TQor_Cassa::*>;

struct Field {
    const char16_t* name;
    FieldRef ref;
};

// Names match without regard to ASCII case, so "email" and "EMAIL" both set Email; a member named
// neither here nor MerchantData is ignored.
const Field kFields[] = {
    {u"Email", &TQor_Cassa::Email},
    {u"Password", &TQor_Cassa::Password},
    {u"KKMNativeNumber", &TQor_Cassa::KKMNativeNumber},
    {u"KKMToken", &TQor_Cassa::KKMToken},
    {u"MerchantName", &TQor_Cassa::MerchantName},
    {u"ErrorMessage", &TQor_Cassa::ErrorMessage},
    {u"ErrorType", &TQor_Cassa::ErrorType},
    {u"IsSucess", &TQor_Cassa::IsSucess},
    {u"SuccessUserToken", &TQor_Cassa::SuccessUserToken},
};

const Field* FindField(QStringView name)
{
    for (const Field& f : kFields)
        if (SameAsciiText(name, QStringView(f.name)))
            return &f;
    return nullptr;
}

bool IsWord(const QString& text, QStringView word)
{
    return SameAsciiText(text, word);
}

// A decimal integer in the 32-bit range, blanks around it allowed; anything else is 0.
int DecimalOrZero(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

void SetField(TQor_Cassa& record, const Field& field, const QString& text)
{
    // Each field takes the value's text, so a JSON null arrives as "null" and becomes an empty
    // string or 0. A bool is true only for the text "true", from a literal or a string; anything
    // else clears it. An int takes "42" as 42 but "4.2" or "3000000000" as 0.
    if (auto p = std::get_if<QString TQor_Cassa::*>(&field.ref))
        record.**p = IsWord(text, u"null") ? QString() : text;
    else if (auto p = std::get_if<bool TQor_Cassa::*>(&field.ref))
        record.**p = IsWord(text, u"true");
    else if (auto p = std::get_if<int TQor_Cassa::*>(&field.ref))
        record.**p = IsWord(text, u"null") ? 0 : DecimalOrZero(text);
}

// Every element must be an object; an element of any other kind ends the walk with an error.
bool AddMerchantNames(const JsonValue& data, QStringList& merchantList)
{
    if (data.kind != JsonValue::Kind::Array)
        return false;
    for (const JsonValue& item : data.items) {
        if (item.kind != JsonValue::Kind::Object)
            return false;
        // Only an exact, case-sensitive "Name" is taken; a Name that is an object or array appends
        // an empty string.
        for (const auto& [name, value] : item.members)
            if (name == u"Name")
                merchantList.append(value.text);
    }
    return true;
}

} // namespace

void Clear_Qor_CassaRecord(TQor_Cassa& record, bool AOnlyOutput)
{
    if (!AOnlyOutput) {
        record.Email.clear();
        record.Password.clear();
        record.KKMNativeNumber.clear();
        record.KKMToken.clear();
        record.MerchantName.clear();
    }
    record.ErrorMessage.clear();
    record.SuccessUserToken.clear();
    record.IsSucess = false;
    record.ErrorType = 0;
}

bool ParseJsonSimple(const QString& AJsonData, TQor_Cassa& record, QStringList& merchantList)
{
    const std::optional<JsonValue> doc = ParseJson(AJsonData);
    if (!doc || doc->kind != JsonValue::Kind::Object)
        return false;
    // A repeated field name is applied each time, so its last value stays, and every MerchantData
    // array appends its names.
    for (const auto& [name, value] : doc->members) {
        if (const Field* field = FindField(name))
            SetField(record, *field, value.text);
        else if (name == u"MerchantData" && value.kind != JsonValue::Kind::Null && !AddMerchantNames(value, merchantList))
            return false;
    }
    return true;
}

QString ServiceErrorMessage(const QString& answer)
{
    TQor_Cassa record;
    QStringList merchants;
    // The result is ignored: an answer that is no JSON object leaves the fresh record's
    // ErrorMessage empty, and an error found after ErrorMessage still returns the text set before
    // it.
    ParseJsonSimple(answer, record, merchants);
    return record.ErrorMessage;
}

} // namespace nimbar
