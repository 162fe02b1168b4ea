// A 1C host process for the tests that need one of their own: it loads the add-in, lets it switch
// its log on as a host does (asking every method's name) and opens the device. Then, either
//   pindrel_host_child <add-in library> <count>
//     asks the status `count` times; after Open and after each call it writes one byte to stdout,
//     '1' when the call succeeded;
//   pindrel_host_child <add-in library> <count> <desk>
//     prints the desk's receipts 1..count (DeskReceipt.h) as a cash desk does, one after another;
//     after each it writes "<n> true <CheckNumber>" or "<n> false <code> <error text>" on a line.
// Then it waits until stdin closes, so the test decides how it ends.
#include "DeskReceipt.h"
#include "HostSimulator.h"

#include "Utf8.h"

#include <pugixml.hpp>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace pindrel;
using namespace pindrel::test;

namespace {

void Put(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void Report(bool ok) { Put(ok ? "1" : "0"); }

// CheckNumber of the document answer.
std::string CheckNumber(const V8Variant& answer)
{
    pugi::xml_document doc;
    doc.load_string(common::Utf16ToUtf8(TextOf(answer)).c_str());
    return doc.document_element().child("Parameters").attribute("CheckNumber").value();
}

void PrintReceipts(HostObject& object, const std::u16string& device, int count, const std::string& desk)
{
    for (int n = 1; n <= count; ++n) {
        const std::u16string package = DeskPackage(MakeDeskReceipt(desk, n), n);
        const bool ok = object.Call(u"ProcessCheck", {object.Text(device), HostBool(false), object.Text(package), {}})
                        && object.Result.bVal;
        if (ok) {
            Put(std::to_string(n) + " true " + CheckNumber(object.Params[3]) + "\n");
            continue;
        }
        object.Call(u"GetLastError", {V8Variant{}});
        Put(std::to_string(n) + " false " + std::to_string(object.Result.lVal) + " "
            + common::Utf16ToUtf8(TextOf(object.Params[0])) + "\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    int count = 0;
    if ((argc != 3 && argc != 4) || std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), count).ec != std::errc())
        return 2;
    // 1C runs in its user's locale.
    std::setlocale(LC_ALL, "");
    AddInLibrary library(argv[1]);
    HostObject object(library, u"Pindrel34");
    if (!object.Created())
        return 3;
    for (long i = 0; i < object->GetNMethods(); ++i)
        object.Take(object->GetMethodName(i, 0));
    const bool opened = object.Call(u"Open", {V8Variant{}}) && object.Result.bVal;
    if (argc == 3)
        Report(opened);
    if (!opened)
        return 4;
    const std::u16string device = TextOf(object.Params[0]);
    if (argc == 4) {
        PrintReceipts(object, device, count, argv[3]);
    } else {
        for (int i = 0; i < count; ++i) {
            Report(object.Call(u"GetCurrentStatus", {object.Text(device), object.Text(u""), V8Variant{}})
                   && object.Result.bVal);
        }
    }
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
