#include "CallerFiles.h"

#include "FileUtils.h"
#include "ResultCodes.h"
#include "Utf8.h"

#include <algorithm>
#include <optional>

namespace vontel {

namespace {

bool ReadsFile(MethodId id)
{
    return id == MethodId::ImportTables || id == MethodId::LoadImage || id == MethodId::LoadFont;
}

bool WritesFile(MethodId id)
{
    return id == MethodId::ExportTables || id == MethodId::FNSaveArchive;
}

// The field's value taken out of the fields, if it is there.
std::optional<Value> TakeField(Fields& fields, PropertyId id)
{
    const auto it = std::find_if(fields.begin(), fields.end(), [id](const Field& f) { return f.id == id; });
    if (it == fields.end())
        return std::nullopt;
    Value value = std::move(it->value);
    fields.erase(it);
    return value;
}

const Integer* IntegerField(const Fields& fields, PropertyId id)
{
    const Value* v = FindField(fields, id);
    return v ? std::get_if<Integer>(v) : nullptr;
}

// Piece n of a file of `pieces` pieces, appended to the file.
Integer ReadPiece(const MoreExchange& exchange, Integer n, Integer pieces, Request& request, Answer& answer,
                  common::FileWriter& file)
{
    request.fields.assign({Field{PropertyId::FileDataPiece, n}});
    if (const Integer code = exchange(request, answer))
        return code;
    if (answer.resultCode != rc::Ok)
        return answer.resultCode;
    const Integer* number = IntegerField(answer.fields, PropertyId::FileDataPiece);
    const Integer* count = IntegerField(answer.fields, PropertyId::FileDataPieces);
    const Value* data = FindField(answer.fields, PropertyId::FileData);
    // The piece asked for, of the same file, and never an empty one.
    if (!number || *number != n || !count || *count != pieces || !data || !std::holds_alternative<Text>(*data) ||
        std::get<Text>(*data).empty())
        return rc::BadAnswer;
    file.Append(TextToBytes(std::get<Text>(*data)));
    return rc::Ok;
}

} // namespace

void AddCallerFile(MethodId id, const Text& fileName, Fields& fields)
{
    if (!ReadsFile(id))
        return;
    std::erase_if(fields, [](const Field& f) { return f.id == PropertyId::FileData; });
    const std::string name = common::Utf16ToUtf8(fileName);
    if (name.empty())
        return;
    try {
        fields.push_back(Field{PropertyId::FileData, BytesToText(common::ReadFileData(name, kMaxFileData))});
    } catch (const common::EFOpenError&) {
        // The register answers as for a file it cannot find.
    }
}

Integer TakeCallerFile(MethodId id, const Text& fileName, Answer& answer, const MoreExchange& exchange)
{
    const std::optional<Value> bytes = TakeField(answer.fields, PropertyId::FileData);
    if (!bytes || !WritesFile(id))
        return answer.resultCode;
    const std::optional<Value> count = TakeField(answer.fields, PropertyId::FileDataPieces);
    if (answer.resultCode != rc::Ok || !std::holds_alternative<Text>(*bytes))
        return answer.resultCode;
    if (count && (!std::holds_alternative<Integer>(*count) || std::get<Integer>(*count) < 1))
        return rc::BadAnswer;
    const Integer pieces = count ? std::get<Integer>(*count) : 1;
    try {
        common::FileWriter file(common::Utf16ToUtf8(fileName));
        file.Append(TextToBytes(std::get<Text>(*bytes)));
        Request request;
        request.method = MethodId::GetFileDataPiece;
        Answer piece;
        for (Integer n = 1; n < pieces; ++n) {
            if (const Integer code = ReadPiece(exchange, n, pieces, request, piece, file))
                return code;
        }
        file.Commit();
    } catch (const common::EFOpenError&) {
        return rc::BadParameters;
    }
    return rc::Ok;
}

} // namespace vontel
