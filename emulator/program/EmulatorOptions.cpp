/*
 * Parses kkt-emulator's command line into ProgramOptions and supplies its usage text. Arguments
 * are walked in order, and each option except --help takes the next argument as its value. Numbers
 * must parse in full and lie in range, register names go through the port map's own parser, and
 * faults go through ParseFault. The first bad argument stops parsing with a message in error, and
 * options read before it stay set. After the loop an unset name defaults to COM<N>, or to
 * "emulator" when no COM number was given.
 */
#include "EmulatorOptions.h"

#include "PortMap.h"

#include <charconv>

namespace emu {

namespace {

// True only when the whole text is one decimal int within [low, high]: "12x" fails on the leftover
// byte. A number that parses but is out of range is still written to value, e.g. 12 for 0..9, even
// though false is returned.
bool ParseInt(const std::string& text, int low, int high, int& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// Letters, digits, '_', '-', '.', as the port map accepts for a virtual register.
bool ValidName(const std::string& name)
{
    // Wraps the name as a "virtual:" target and lets PortMap::ParseTarget judge it; any kind other
    // than Virtual refuses the name.
    return common::PortMap::ParseTarget(1, "virtual:" + name).kind == common::PortTarget::Kind::Virtual;
}

} // namespace

const char* ProgramUsage()
{
    // Lists the same options that ParseProgramOptions accepts.
    return "usage: kkt-emulator [options]\n"
           "  --protocol classic|2   device protocol (default classic; 0 and 1 work too)\n"
           "  --baud INDEX           the device's rate, 0..9 = 2400..921600 (default 6 = 115200)\n"
           "  --com N                point COM<N> of the port map at the pseudo-terminal while it runs\n"
           "  --port-map FILE        the port map to change (default: the user's ports.ini)\n"
           "  --name NAME            the virtual register served (default COM<N>, or \"emulator\")\n"
           "  --state-dir DIR        folder of the registers' state files\n"
           "  --fault KIND[:N]       play a line fault N times (default once); repeatable\n"
           "                         kinds: silence nak bad-check stale garbage drop wrong-frame\n"
           "  --tcp PORT             serve on TCP at 127.0.0.1:PORT (0: any free port) instead of a\n"
           "                         pseudo-terminal, as a network register\n"
           "  --announce PORT        in TCP mode, announce the register once a second by datagram to\n"
           "                         127.0.0.1:PORT (default 16327; 0: not at all)\n"
           "  --control FILE         take faults, \"clear\" and \"baud INDEX\" from FILE whenever it appears\n"
           "  --help                 this text\n"
           "Prints the pseudo-terminal's path (in TCP mode 127.0.0.1:PORT) on the first line of its\n"
           "output once it serves;\n"
           "ends on SIGTERM, SIGINT or SIGHUP.\n";
}

bool ParseProgramOptions(const std::vector<std::string>& args, ProgramOptions& options, std::string& error)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes no value, and parsing goes on, so a later bad argument still fails the call.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        // There are no positional arguments: anything that does not start with "--", other than
        // -h, is refused.
        if (arg.rfind("--", 0) != 0) {
            error = "unexpected argument \"" + arg + "\"";
            return false;
        }
        // This check comes before the option name is looked up, so an unknown option given last
        // reports "needs a value" rather than "unknown option".
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return false;
        }
        // The pre-increment consumes the value so the loop skips it. A value that itself starts
        // with "--" is taken as it is.
        const std::string& value = args[++i];
        if (arg == "--protocol") {
            // Stored as the factory's type number: 0 for classic, 1 for protocol 2.
            if (value == "classic" || value == "0")
                options.protocolType = 0;
            else if (value == "2" || value == "1")
                options.protocolType = 1;
            else {
                error = "unknown protocol \"" + value + "\" (classic or 2)";
                return false;
            }
        } else if (arg == "--baud") {
            if (!ParseInt(value, 0, 9, options.baudIndex)) {
                error = "bad baud-rate index \"" + value + "\" (0..9)";
                return false;
            }
        } else if (arg == "--com") {
            if (!ParseInt(value, common::PortMap::kMinPort, common::PortMap::kMaxPort, options.comNumber)) {
                error = "bad COM number \"" + value + "\" (1..256)";
                return false;
            }
        } else if (arg == "--port-map") {
            options.portMapFile = value;
        } else if (arg == "--name") {
            if (!ValidName(value)) {
                error = "bad register name \"" + value + "\" (letters, digits, '_', '-', '.')";
                return false;
            }
            options.name = value;
        } else if (arg == "--state-dir") {
            options.stateDir = value;
        } else if (arg == "--control") {
            options.controlFile = value;
        } else if (arg == "--tcp") {
            // The default -1 means no TCP, and 0 asks for any free port, so only -1 is kept out by
            // the range.
            if (!ParseInt(value, 0, 65535, options.tcpPort)) {
                error = "bad TCP port \"" + value + "\" (0..65535)";
                return false;
            }
        } else if (arg == "--announce") {
            if (!ParseInt(value, 0, 65535, options.announcePort)) {
                error = "bad UDP port \"" + value + "\" (0..65535)";
                return false;
            }
        } else if (arg == "--fault") {
            // ParseFault writes its own message into error. Repeated --fault options stay separate
            // entries and are not summed here.
            auto fault = ParseFault(value, error);
            if (!fault)
                return false;
            options.faults.push_back(*fault);
        } else {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
    }
    // Applied only when --name was absent: --com 7 gives "COM7", while no --com leaves comNumber
    // at 0 and gives "emulator".
    if (options.name.empty())
        options.name = options.comNumber > 0 ? "COM" + std::to_string(options.comNumber) : "emulator";
    return true;
}

} // namespace emu
