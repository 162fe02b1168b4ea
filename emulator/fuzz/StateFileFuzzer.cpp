// The virtual register's state file fuzzed: a text that loads is saved, and that text loads to a
// state which saves to the same text again (nothing read is lost or changed on the way), as does
// the state written as a section of changes from factory settings. After a
// NUL byte the input goes on with the documents file the state file names: a pair that loads is
// written anew and loads back the same, and so does it with a document appended as a register
// appends it.
#include "DeviceState.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Both files of a state loaded; the documents file is read as far as the state file names it.
bool LoadPair(std::string_view state, std::string_view documents, emu::DeviceState& loaded)
{
    if (!emu::LoadState(state, loaded))
        return false;
    const std::uint64_t named = loaded.documents.file().bytes;
    return named <= documents.size() && emu::LoadDocuments(documents.substr(0, named), loaded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view text = input.substr(0, nul);
    const std::string_view documents = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

    emu::DeviceState state;
    if (!emu::LoadState(text, state))
        return 0;
    const std::string saved = emu::SaveState(state);
    emu::DeviceState again;
    FUZZ_CHECK(emu::LoadState(saved, again));
    FUZZ_CHECK(emu::SaveState(again) == saved);

    // The state as a section of changes from factory settings reads back the same.
    emu::DeviceState fromFactory;
    const emu::DocumentStore::FileMark mark = state.documents.file();
    const std::string section =
        emu::ChangeSection(emu::StateChanges(state, emu::DeviceState()), mark.bytes != 0 ? &mark : nullptr);
    FUZZ_CHECK(emu::ApplyStateChanges(section, fromFactory) == section.size());
    FUZZ_CHECK(emu::SaveState(fromFactory) == saved);

    emu::DeviceState pair;
    if (!LoadPair(text, documents, pair))
        return 0;
    const emu::StateFiles files = emu::SaveStateFiles(pair);
    emu::DeviceState reloaded;
    FUZZ_CHECK(LoadPair(files.state, files.documents, reloaded));
    FUZZ_CHECK(emu::SaveStateFiles(reloaded).state == files.state);
    FUZZ_CHECK(emu::SaveStateFiles(reloaded).documents == files.documents);

    // A document made of the input's first bytes appended where the file ends, and the state file
    // naming it.
    vontel::Text made;
    for (unsigned char c : documents.substr(0, 32))
        made += static_cast<char16_t>(u'А' + c % 64);
    reloaded.documents.Set("ej.doc.fuzz", made);
    FUZZ_CHECK(!reloaded.documents.WholePending() && reloaded.documents.file().bytes == files.documents.size());
    const std::string records = reloaded.documents.PendingRecords();
    reloaded.documents.Written();
    emu::DeviceState appended;
    FUZZ_CHECK(LoadPair(emu::SaveState(reloaded), files.documents + records, appended));
    FUZZ_CHECK(emu::SaveStateFiles(appended).documents == emu::SaveStateFiles(reloaded).documents);
    return 0;
}
