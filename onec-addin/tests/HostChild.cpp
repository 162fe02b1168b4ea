// A 1C host process for the tests that need one of their own: it loads the add-in, lets it switch
// its log on as a host does (asking every method's name), opens the device and asks its status
// `count` times. After Open and after each status call it writes one byte to stdout, '1' when the
// call succeeded; then it waits until stdin closes, so the test decides how it ends.
//   pindrel_host_child <add-in library> <count>
#include "HostSimulator.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstring>
#include <unistd.h>

using namespace pindrel;
using namespace pindrel::test;

namespace {

void Report(bool ok)
{
    const char byte = ok ? '1' : '0';
    while (::write(STDOUT_FILENO, &byte, 1) < 0 && errno == EINTR) {
    }
}

} // namespace

int main(int argc, char** argv)
{
    int count = 0;
    if (argc != 3 || std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), count).ec != std::errc())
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
    Report(opened);
    if (!opened)
        return 4;
    const std::u16string device = TextOf(object.Params[0]);
    for (int i = 0; i < count; ++i) {
        Report(object.Call(u"GetCurrentStatus", {object.Text(device), object.Text(u""), V8Variant{}})
               && object.Result.bVal);
    }
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
