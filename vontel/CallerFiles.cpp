#include "CallerFiles.h"

#include "FileUtils.h"
#include "ResultCodes.h"
#include "Utf8.h"

#include <algorithm>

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

Integer TakeCallerFile(MethodId id, const Text& fileName, Answer& answer)
{
    auto data = std::find_if(answer.fields.begin(), answer.fields.end(),
                             [](const Field& f) { return f.id == PropertyId::FileData; });
    if (data == answer.fields.end())
        return answer.resultCode;
    const Value bytes = std::move(data->value);
    answer.fields.erase(data);
    if (!WritesFile(id) || answer.resultCode != rc::Ok || !std::holds_alternative<Text>(bytes))
        return answer.resultCode;
    try {
        common::WriteFileData(common::Utf16ToUtf8(fileName), TextToBytes(std::get<Text>(bytes)));
    } catch (const common::EFOpenError&) {
        return rc::BadParameters;
    }
    return rc::Ok;
}

} // namespace vontel
