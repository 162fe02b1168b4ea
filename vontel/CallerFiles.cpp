#include "CallerFiles.h"

#include "FileUtils.h"
#include "ResultCodes.h"
#include "Utf8.h"

#include <algorithm>
#include <optional>

namespace vontel {

namespace {

constexpr std::u16string_view kExportReplaced =
    u"Файл не записан: выгрузку, которую драйвер получал по частям, заменила в регистраторе другая выгрузка; "
    u"прежний файл не изменён";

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

// The pieces of one file the register gives: how many, and the export they belong to.
struct Pieces {
    Integer count = 1;
    Integer exportId = 0;
};

// Piece n of the file, appended to the file.
Integer ReadPiece(const MoreExchange& exchange, Integer n, const Pieces& pieces, Request& request, Answer& answer,
                  common::FileWriter& file)
{
    request.fields.assign({Field{PropertyId::FileDataPiece, n}, Field{PropertyId::FileDataExport, pieces.exportId}});
    if (const Integer code = exchange(request, answer))
        return code;
    if (answer.resultCode != rc::Ok)
        return answer.resultCode;
    const Integer* number = IntegerField(answer.fields, PropertyId::FileDataPiece);
    const Integer* count = IntegerField(answer.fields, PropertyId::FileDataPieces);
    const Integer* exportId = IntegerField(answer.fields, PropertyId::FileDataExport);
    const Value* data = FindField(answer.fields, PropertyId::FileData);
    // The piece asked for, of the same export, and never an empty one.
    if (!number || *number != n || !count || *count != pieces.count || !exportId || *exportId != pieces.exportId ||
        !data || !std::holds_alternative<Text>(*data) || std::get<Text>(*data).empty())
        return rc::BadAnswer;
    file.Append(TextToBytes(std::get<Text>(*data)));
    return rc::Ok;
}

// Read out of the answer: an Integer field taken out, or the default when it is not there; false
// for a field of another kind.
bool TakeInteger(Fields& fields, PropertyId id, Integer& value)
{
    const std::optional<Value> field = TakeField(fields, id);
    if (!field)
        return true;
    if (!std::holds_alternative<Integer>(*field))
        return false;
    value = std::get<Integer>(*field);
    return true;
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

Integer TakeCallerFile(MethodId id, const Text& fileName, Answer& answer, const MoreExchange& exchange,
                       Text& description)
{
    const std::optional<Value> bytes = TakeField(answer.fields, PropertyId::FileData);
    if (!bytes || !WritesFile(id))
        return answer.resultCode;
    Pieces pieces;
    const bool known = TakeInteger(answer.fields, PropertyId::FileDataPieces, pieces.count) &&
                       TakeInteger(answer.fields, PropertyId::FileDataExport, pieces.exportId);
    if (answer.resultCode != rc::Ok || !std::holds_alternative<Text>(*bytes))
        return answer.resultCode;
    if (!known || pieces.count < 1)
        return rc::BadAnswer;
    try {
        common::FileWriter file(common::Utf16ToUtf8(fileName));
        file.Append(TextToBytes(std::get<Text>(*bytes)));
        Request request;
        request.method = MethodId::GetFileDataPiece;
        Answer piece;
        for (Integer n = 1; n < pieces.count; ++n) {
            const Integer code = ReadPiece(exchange, n, pieces, request, piece, file);
            // The register holds no more of this export: another one (another client's, through a
            // server) has replaced it. What came of it is not the file that was asked for.
            if (code == rc::NoData)
                description = Text(kExportReplaced);
            if (code)
                return code;
        }
        file.Commit();
    } catch (const common::EFOpenError&) {
        return rc::BadParameters;
    }
    return rc::Ok;
}

} // namespace vontel
