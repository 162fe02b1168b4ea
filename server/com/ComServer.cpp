/*
 * Parses the server's command-line switches and writes or removes its class registration.
 * HandleComSwitches scans the arguments in order. The first registration or unregistration switch
 * runs UpdateRegistry at once and ends the scan, while -Embedding only sets the start mode.
 * UpdateRegistry fills a TClassRegistration from the library's identity constants and the program
 * path.
 */
#include "ComServer.h"

#include "ComRegistration.h"
#include "HalvexLib.h"

#include <algorithm>

namespace halvex {

namespace {

// Lowers ASCII letters only, so other bytes pass through unchanged whatever the locale.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

} // namespace

void UpdateRegistry(bool doRegister, const std::string& programPath)
{
    if (!doRegister) {
        RemoveRegistration(HalvexClassID());
        return;
    }
    TClassRegistration r;
    r.ClassID = kHalvexClassIDText;
    r.ProgID = kHalvexProgID;
    r.Description = kHalvexClassDescription;
    r.ServerPath = programPath;
    // The type library entry is the library id text, a space, then "major.minor".
    r.TypeLib = std::string(kHalvexLibIDText) + " " + std::to_string(kHalvexLibMajor) + "." +
                std::to_string(kHalvexLibMinor);
    WriteRegistration(HalvexClassID(), r);
}

TComStart HandleComSwitches(const std::vector<std::string>& args, const std::string& programPath)
{
    TComStart start = TComStart::Normal;
    for (const std::string& arg : args) {
        // Skips arguments shorter than two characters or not starting with '-' or '/', such as "-"
        // or a bare "RegServer".
        if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/'))
            continue;
        const std::string name = Lower(arg.substr(1));
        // The per-user forms do exactly what the plain forms do.
        if (name == "regserver" || name == "regserverperuser") {
            UpdateRegistry(true, programPath);
            return TComStart::Registered;
        }
        if (name == "unregserver" || name == "unregserverperuser") {
            UpdateRegistry(false, programPath);
            return TComStart::Unregistered;
        }
        // Embedding does not stop the scan, so a registration switch later on the line still wins.
        if (name == "embedding")
            start = TComStart::Embedding;
    }
    return start;
}

} // namespace halvex
