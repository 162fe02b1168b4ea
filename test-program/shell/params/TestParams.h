#pragma once
// The store that keeps the values of the five slip pages between runs, one value per line in the
// row order of each page's editor.
//
// The file is JSON text in UTF-8:
//   {"format": "quorbin-slip-params", "version": 1,
//    "SlipClose": ["...", ...], "SlipOpen": [...], "SlipDiscountCharge": [...],
//    "SlipConfigure": [...], "SlipRegistration": [...]}
// Each list is an array of strings. It is written to a temporary name and renamed over the old
// file, so a failed write leaves the old file as it was.
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace quorbin {

class TTestParams {
public:
    // Loads the file; a missing or incomplete one leaves ParamsLoaded false. One that does not load
    // (damaged, of a newer version, too large) is moved aside and reported, or, when it cannot be
    // moved, left as it is and never written over.
    explicit TTestParams(std::string fileName);
    // Saves the file; errors are not reported.
    ~TTestParams();
    TTestParams(const TTestParams&) = delete;
    TTestParams& operator=(const TTestParams&) = delete;

    QStringList& SlipClose() { return FSlipClose; }
    QStringList& SlipOpen() { return FSlipOpen; }
    QStringList& SlipDiscountCharge() { return FSlipDiscountCharge; }
    QStringList& SlipConfigure() { return FSlipConfigure; }
    QStringList& SlipRegistration() { return FSlipRegistration; }
    // The file was read and none of the five lists is empty.
    bool ParamsLoaded() const { return FParamsLoaded; }

    // Writes the file now; false when it could not be written (the old file then stays).
    bool Save() const;

    // Receives the report of a file that did not load; a warning on stderr when none is set.
    using Reporter = std::function<void(const QString& message)>;
    static void SetReporter(Reporter reporter);

private:
    struct ListField {
        const char* name;
        QStringList TTestParams::*list;
    };
    // The lists in the order they are written.
    static const ListField kLists[5];

    void Load();
    bool LoadFile();
    void Refuse();

    std::string FFileName;
    bool FParamsLoaded = false;
    bool FKeepFile = false; // a file that did not load and could not be moved aside
    QStringList FSlipDiscountCharge;
    QStringList FSlipClose;
    QStringList FSlipConfigure;
    QStringList FSlipOpen;
    QStringList FSlipRegistration;
};

// The process-wide store, created and loaded on first use.
TTestParams& TestParams();
// Saves and frees the store; the next TestParams() loads it again.
void FreeTestParams();
// The program's file name with ".dat" for its extension, in the per-user data folder; a file of
// that name beside the program (where it used to be) is copied there when the user has none yet.
std::string GetParamsFileName();
// Another file in place of the program's (tests, each with a file of its own); empty restores it.
void SetParamsFileName(std::string fileName);

} // namespace quorbin
