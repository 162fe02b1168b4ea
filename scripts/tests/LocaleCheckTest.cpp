// scripts/check-locale-formats over small sources: the forms that write or read a number in the
// user's locale are flagged at their line, the fixed locales and a line that says why are not.
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// What the check reports over the files of folder, one line each.
std::string Check(const lorvik::testing::TempFolder& folder)
{
    // The script is looked up under LORVIK_SOURCE_DIR when that variable is set, and otherwise
    // relative to the current directory; if it is not found there, the report lacks the marker the
    // test asserts on.
    const char* root = std::getenv("LORVIK_SOURCE_DIR");
    // Both paths are put in single quotes for the shell so spaces in them survive, and 2>&1 joins
    // stderr to stdout so the report is caught whichever stream the script writes.
    const std::string command =
        std::string("'") + (root ? root : ".") + "/scripts/check-locale-formats' '" + folder.Path().string() + "' 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    // If popen fails, an empty string comes back, and the assert on "check-locale-formats:" then
    // stops the test and prints that empty report.
    if (!pipe) return output;
    // fread returns 0 at the end of the pipe, which ends the loop; each chunk of n bytes is
    // appended as read, so the buffer size does not limit the report.
    std::array<char, 4096> buffer{};
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    ::pclose(pipe);
    return output;
}

TEST(LocaleCheck, FlagsTheUsersLocaleWhereverItComesFrom)
{
    struct Case {
        const char* name;
        const char* source;
        const char* flagged; // the report on line 2, or nullptr when nothing is flagged
    } cases[] = {
        {"a QLocale passed in", "// 1\nQString F(double v, const QLocale& locale) { return locale.toString(v, 'f', 2); }\n",
         "QLocale of the user (locale) in toString"},
        {"one passed in by value, with a fixed default",
         "// 1\ndouble F(const QString& t, QLocale l = QLocale::c()) { return l.toDouble(t); }\n",
         "QLocale of the user (l) in toDouble"},
        {"a copy of one passed in",
         "// 1\nQString F(double v, const QLocale& locale) { QLocale copy = locale; return copy.toString(v); }\n",
         "QLocale of the user (copy) in toString"},
        {"a widget's", "// 1\nQString F(const QWidget* w, double v) { const QLocale l = w->locale(); return l.toString(v); }\n",
         "QLocale of the user (l) in toString"},
        {"%L1", "// 1\nQString F(double v) { return QStringLiteral(\"Сумма: %L1\").arg(v); }\n",
         "\"%L1\" formats in the default locale"},
        {"{:L}", "// 1\nstd::string F(double v) { return std::format(\"{:L}\", v); }\n", "\"{:L}\" formats in the process locale"},
        {"{0:.2Lf}", "// 1\nstd::string F(double v) { return std::format(\"{0:>10.2Lf}\", v); }\n",
         "\"{0:>10.2Lf}\" formats in the process locale"},
        {"the C locale", "// 1\nQString F(double v) { const QLocale c = QLocale::c(); return c.toString(v); }\n", nullptr},
        {"a language named", "// 1\nQString F(double v) { const QLocale ru(QLocale::Russian); return ru.toString(v); }\n",
         nullptr},
        {"a copy of the C locale", "// 1\nQString F(double v) { const QLocale c = QLocale::c(); QLocale d(c); return d.toString(v); }\n",
         nullptr},
        {"a QLocale passed in, only asked its point",
         "// 1\nQString F(const QLocale& locale) { return locale.decimalPoint(); }\n", nullptr},
        {"%1 and {:.2f}", "// 1\nQString F(double v) { return QString(\"%1\").arg(std::format(\"{:.2f}\", v)); }\n", nullptr},
        {"braces, not a field", "// 1\nstd::string F(int v) { return std::format(\"{{:L}} {}\", v); }\n", nullptr},
        {"the line says why",
         "// 1\nQString F(double v, const QLocale& locale) { return locale.toString(v); } // user-locale: a figure the user reads\n",
         nullptr},
        {"the line above says why", "// user-locale: the sum the user reads\nQString F(double v) { return QStringLiteral(\"%L1\").arg(v); }\n",
         nullptr},
    };
    // One file a case, all checked in one run.
    lorvik::testing::TempFolder folder("locale-check");
    // Each temporary ofstream is flushed and closed at the end of its statement, so every file is
    // complete before the script reads the folder.
    for (std::size_t i = 0; i < std::size(cases); ++i) std::ofstream(folder / ("Case" + std::to_string(i) + ".cpp")) << cases[i].source;
    const std::string output = Check(folder);
    // Without this stop, a missing script or an empty report would let every unflagged case pass.
    ASSERT_NE(output.find("check-locale-formats:"), std::string::npos) << "the check ran and found something\n" << output;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string file = "Case" + std::to_string(i) + ".cpp:";
        // For case 0 the search text is "Case0.cpp:2: QLocale of the user (locale) in toString\n";
        // the newline requires the report line to end there.
        if (cases[i].flagged)
            EXPECT_NE(output.find(file + "2: " + cases[i].flagged + "\n"), std::string::npos) << output;
        else
            EXPECT_EQ(output.find(file), std::string::npos) << output;
    }
}

} // namespace
