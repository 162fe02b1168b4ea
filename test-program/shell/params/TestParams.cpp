/*
 * Keeps the five slip-page value lists in one JSON file, held by one process-wide object created
 * on first use. The constructor loads the file, the destructor saves it, and FreeTestParams
 * triggers that save by dropping the object. A file that fails any check goes to Refuse, which
 * moves it aside. When it cannot be moved, Refuse sets FKeepFile, and Save then never writes over
 * it.
 */
#include "TestParams.h"

#include "DriverTypes.h"
#include "EError.h"
#include "FileUtils.h"
#include "QtText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <memory>
#include <utility>
#include <unistd.h>

namespace quorbin {

namespace {

// Save writes both values into every file, and LoadFile accepts a file only when both match.
const QString kFormat = QStringLiteral("quorbin-slip-params");
constexpr int kVersion = 1;
// Five lists of a few hundred short values; anything far larger is not our file.
constexpr std::uintmax_t kMaxFileSize = 4u << 20;

std::unique_ptr<TTestParams> g_testParams;
TTestParams::Reporter g_reporter;
} // namespace

void TTestParams::SetReporter(Reporter reporter)
{
    g_reporter = std::move(reporter);
}

// Ties each JSON key to its member, so LoadFile and Save walk the same five lists in the same
// order. That is also why index i of the read buffer matches kLists[i].
const TTestParams::ListField TTestParams::kLists[5] = {
    {"SlipClose", &TTestParams::FSlipClose},
    {"SlipOpen", &TTestParams::FSlipOpen},
    {"SlipDiscountCharge", &TTestParams::FSlipDiscountCharge},
    {"SlipConfigure", &TTestParams::FSlipConfigure},
    {"SlipRegistration", &TTestParams::FSlipRegistration},
};

TTestParams::TTestParams(std::string fileName)
    : FFileName(std::move(fileName))
{
    Load();
}

TTestParams::~TTestParams()
{
    Save();
}

void TTestParams::Load()
{
    FParamsLoaded = false;
    std::error_code ec;
    // A missing file is not an error: the lists stay as they are, and the first Save creates the
    // file.
    if (FFileName.empty() || !std::filesystem::exists(FFileName, ec)) return;
    if (!LoadFile()) Refuse();
}

// A file that is there but does not load (damaged, or of a newer version) is kept under another
// name and reported; the defaults are then written as a new file, never over it.
void TTestParams::Refuse()
{
    const std::string aside = common::MoveFileAside(FFileName);
    // An empty name means the file could not be moved aside. Keeping it then stops Save from
    // replacing the only copy.
    FKeepFile = aside.empty();
    const QString text = aside.empty()
        ? common::GetResQ("Файл параметров \"%1\" не прочитан и оставлен без изменений; параметры взяты по умолчанию.")
              .arg(QString::fromStdString(FFileName))
        : common::GetResQ("Файл параметров \"%1\" не прочитан; он сохранен как \"%2\", параметры взяты по умолчанию.")
              .arg(QString::fromStdString(FFileName), QString::fromStdString(aside));
    if (g_reporter) g_reporter(text);
    else qWarning("%s", qUtf8Printable(text));
}

bool TTestParams::LoadFile()
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FFileName, ec)) return false;
    QByteArray data;
    try {
        // The size is checked again after reading, so anything longer than kMaxFileSize (4 << 20 =
        // 4194304 bytes) is refused.
        const std::string bytes = common::ReadFileData(FFileName, kMaxFileSize);
        if (bytes.size() > kMaxFileSize) return false;
        data = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    } catch (const common::EError&) {
        return false;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
    const QJsonObject root = document.object();
    // toInt gives 0 for a missing or non-numeric version, so such a file fails this test just like
    // version 2.
    if (root.value(QLatin1String("format")).toString() != kFormat || root.value(QLatin1String("version")).toInt() != kVersion)
        return false;
    // Everything is checked before anything is taken, so a damaged file changes no list.
    QList<QStringList> read;
    for (const ListField& field : kLists) {
        const QJsonValue value = root.value(QLatin1String(field.name));
        if (!value.isArray()) return false;
        QStringList lines;
        for (const QJsonValue& line : value.toArray()) {
            if (!line.isString()) return false;
            lines << line.toString();
        }
        read << lines;
    }
    // A list may be empty and the file still loads. ParamsLoaded is set only when all five lists
    // have at least one line, even though the lists read are kept either way.
    bool complete = true;
    for (qsizetype i = 0; i < read.size(); ++i) {
        this->*kLists[i].list = read[i];
        complete = complete && !read[i].isEmpty();
    }
    FParamsLoaded = complete;
    return true;
}

bool TTestParams::Save() const
{
    // Nothing is written with an empty file name, or while a file that failed to load is being
    // kept.
    if (FFileName.empty() || FKeepFile) return false;
    QJsonObject root;
    root.insert(QLatin1String("format"), kFormat);
    root.insert(QLatin1String("version"), kVersion);
    for (const ListField& field : kLists)
        root.insert(QLatin1String(field.name), QJsonArray::fromStringList(this->*field.list));
    const QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Indented);
    try {
        common::WriteFileData(FFileName, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
        return true;
    } catch (const common::EError&) {
        return false;
    }
}

TTestParams& TestParams()
{
    // Created on the first call, using the file name in effect at that moment. A later
    // SetParamsFileName has no effect until FreeTestParams drops this object.
    if (!g_testParams) g_testParams = std::make_unique<TTestParams>(GetParamsFileName());
    return *g_testParams;
}

void FreeTestParams()
{
    g_testParams.reset();
}

namespace {
std::string g_paramsFileName;
}

void SetParamsFileName(std::string fileName)
{
    g_paramsFileName = std::move(fileName);
}

std::string GetParamsFileName()
{
    if (!g_paramsFileName.empty()) return g_paramsFileName;
    const std::string program = common::GetModuleFileName();
    // Without the program's path the name is empty, and the store then neither loads nor saves.
    if (program.empty()) return {};
    const std::filesystem::path path(program);
    const std::string name = path.stem().string() + ".dat";
    // Per user; a file beside the program, where it used to be, is taken over once.
    return common::UserDataFile(name, (path.parent_path() / name).string());
}

} // namespace quorbin
