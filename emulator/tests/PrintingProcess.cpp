// A program printing receipts on the computer's COM1, which leads to the in-process virtual register:
// the other process of the tests of a register shared by processes.
//
//   emu_printing_process <state folder> <receipts>
//
// Each receipt is one item paid in cash. The document number of each receipt answered 0 is written
// to standard output, one a line, before the next receipt begins; a receipt answered otherwise ends
// the program with "error <code>" and exit status 1.
#include "StateDirectory.h"
#include "Vontel.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void Put(const std::string& line)
{
    std::string_view rest(line);
    while (!rest.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
        if (n <= 0)
            std::exit(2);
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace

int main(int argc, char** argv)
{
    int receipts = 0;
    if (argc != 3 || std::from_chars(argv[2], argv[2] + std::char_traits<char>::length(argv[2]), receipts).ec != std::errc())
        return 2;
    // A program printing receipts runs in its user's locale.
    std::setlocale(LC_ALL, "");
    emu::SetStateDirectory(argv[1]);
    vontel::Vontel drv;
    for (int i = 0; i < receipts; ++i) {
        drv.setCheckType(1);
        drv.setPrice(10 * vontel::kCurrencyScale);
        drv.setQuantity(1);
        drv.setSumm1(0);
        drv.setStringForPrinting(u"Товар");
        vontel::Integer code = drv.FNOperation();
        if (code == 0) {
            drv.setSumm1(10 * vontel::kCurrencyScale);
            code = drv.FNCloseCheckEx();
        }
        if (code != 0) {
            Put("error " + std::to_string(code) + "\n");
            return 1;
        }
        Put(std::to_string(drv.DocumentNumber()) + "\n");
    }
    return 0;
}
