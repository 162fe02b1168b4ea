// The server's settings: the command line as a table, the registry round trip, and what a start
// takes and stores.
#include "RegistryKey.h"
#include "AllowList.h"
#include "ServerSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace halvex {

// Compares the five fields the tests set, so EXPECT_EQ works on TServerParams; it sits in the
// halvex namespace so lookup finds it.
bool operator==(const TServerParams& a, const TServerParams& b)
{
    return a.TCPPort == b.TCPPort && a.TCPEnabled == b.TCPEnabled && a.AutoPortClose == b.AutoPortClose &&
           a.AutoRecCancel == b.AutoRecCancel && a.CloseTimeout == b.CloseTimeout;
}

// gtest calls PrintTo for failure messages, so a mismatch prints readable fields instead of raw
// bytes.
void PrintTo(const TServerParams& p, std::ostream* os)
{
    *os << "{port " << p.TCPPort << ", tcp " << p.TCPEnabled << ", unlock " << p.AutoPortClose << ", cancel "
        << p.AutoRecCancel << ", timeout " << p.CloseTimeout << "}";
}

namespace {

// Positional order is port, TCP on, AutoPortClose, AutoRecCancel, CloseTimeout, as the aggregate's
// fields.
TServerParams Params(std::int32_t port, bool tcp, bool unlock, bool cancel, std::int32_t timeout)
{
    return {port, tcp, unlock, cancel, timeout};
}

// Each test starts with an empty settings file.
class HalvexSettingsTest : public ::testing::Test {
protected:
    // Deleting the key before and after each test keeps stored values from leaking into the next
    // one.
    void SetUp() override { common::RegistryKey(QString::fromLatin1(kServerParamsKey)).deleteKey(); }
    void TearDown() override { SetUp(); }
};

TEST(HalvexCommandLineTest, LettersDefaultsAndOrder)
{
    // Each case gives the arguments, the parameters expected and the number of warnings. The
    // time-out is given in seconds and stored in milliseconds: "/p30" gives 30000, and "/p40000"
    // is clamped to 32767 s, which is 32767000.
    struct Case {
        const char* name;
        QStringList params;
        TServerParams expected;
        // Only cases that warn need to set the count.
        int warnings = 0;
    } cases[] = {
        {"nothing: the command-line defaults", {}, Params(211, false, false, false, 10000)},
        {"port, unlock and 30 s", {"/t2002", "/a", "/p30"}, Params(2002, true, true, false, 30000)},
        {"port 0 switches TCP off", {"-t0"}, Params(0, false, false, false, 10000)},
        {"/t alone: port 211 and TCP on", {"/t"}, Params(211, true, false, false, 10000)},
        {"/tabc: no number, port 211", {"/tabc"}, Params(211, true, false, false, 10000)},
        {"/p alone: 10 s", {"/p"}, Params(211, false, false, false, 10000)},
        {"/p30x: no number, 10 s", {"/p30x"}, Params(211, false, false, false, 10000)},
        {"/p0: no time-out", {"/p0"}, Params(211, false, false, false, 0)},
        {"receipt cancel", {"/r"}, Params(211, false, false, true, 10000)},
        {"any switch character", {"xa", "+r", "1t80"}, Params(80, true, true, true, 10000)},
        {"upper-case letters are ignored", {"/T2002", "/A", "/P30", "/R"}, Params(211, false, false, false, 10000)},
        {"the last of a letter wins", {"/t2002", "/p5", "/t0", "/p7"}, Params(0, false, false, false, 7000)},
        {"one character and unknown letters are ignored", {"t", "/", "/x5", "/embedding"},
         Params(211, false, false, false, 10000)},
        {"a time-out beyond the window's range is clamped", {"/p40000"}, Params(211, false, false, false, 32767000), 1},
        {"a time-out that overflows is clamped", {"/p99999999999999999999999"},
         Params(211, false, false, false, 32767000), 1},
        {"a negative time-out becomes 0", {"/p-5"}, Params(211, false, false, false, 0), 1},
        {"a port above 65535 is refused", {"/t70000"}, Params(211, false, false, false, 10000), 1},
        {"a refused port keeps an earlier one", {"/t2002", "/t-1"}, Params(2002, true, false, false, 10000), 1},
        {"the highest port is taken", {"/t65535"}, Params(65535, true, false, false, 10000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TCommandLine result = ParseCommandLine(c.params);
        EXPECT_EQ(result.Params, c.expected);
        // The warnings are joined into the failure message, so unexpected texts show in full.
        EXPECT_EQ(result.Warnings.size(), c.warnings) << result.Warnings.join(u'\n').toStdString();
    }
}

TEST(HalvexCommandLineTest, WarningsNameTheParameter)
{
    // The warnings follow the order of the arguments.
    const TCommandLine result = ParseCommandLine({"/p40000", "/t70000"});
    ASSERT_EQ(result.Warnings.size(), 2);
    EXPECT_EQ(result.Warnings[0],
              QString("Параметр \"/p40000\": таймаут блокировки должен быть от 0 до 32767 с, установлено 32767 с"));
    EXPECT_EQ(result.Warnings[1], QString("Параметр \"/t70000\": порт TCP должен быть от 0 до 65535, параметр пропущен"));
}

TEST_F(HalvexSettingsTest, NoKeyGivesTheRegistryDefaults)
{
    // The registry default time-out is 10, not the 10000 the command line defaults to, and it
    // equals what InitServerParams gives.
    EXPECT_EQ(LoadServerParams(), Params(211, false, false, false, 10));
    EXPECT_EQ(LoadServerParams(), InitServerParams());
}

TEST_F(HalvexSettingsTest, SaveAndLoadRoundTrip)
{
    // The three sets cover typical values, all zeros and falses, and the upper bounds of port and
    // time-out.
    for (const TServerParams& p : {Params(2002, true, true, true, 30000), Params(0, false, false, false, 0),
                                   Params(65535, true, false, true, 32767000)}) {
        SaveServerParams(p);
        EXPECT_EQ(LoadServerParams(), p);
    }
}

TEST_F(HalvexSettingsTest, ValuesAreTypedAndStoredUnderTheServersKey)
{
    SaveServerParams(Params(2002, true, true, false, 30000));
    // The key is opened by its literal path, so the stored location is checked apart from
    // kServerParamsKey.
    const common::RegistryKey key{QString::fromLatin1("\\SOFTWARE\\Lorvik\\Vontel\\A4\\Params")};
    EXPECT_EQ(key.readInteger("TCPPort"), 2002);
    EXPECT_TRUE(key.readBool("TCPEnabled"));
    EXPECT_TRUE(key.readBool("AutoPortClose"));
    EXPECT_FALSE(key.readBool("AutoRecCancel"));
    EXPECT_EQ(key.readInteger("CloseTimeout"), 30000);
}

TEST_F(HalvexSettingsTest, MissingAndMistypedValuesKeepTheirDefaults)
{
    {
        common::RegistryKey key{QString::fromLatin1(kServerParamsKey)};
        key.writeInteger("TCPPort", 3000);
        // The mistyped TCPEnabled and CloseTimeout keep their defaults of false and 10. The
        // well-typed TCPPort 3000 and AutoRecCancel true are taken.
        key.writeString("TCPEnabled", "yes"); // a text where a Boolean belongs
        key.writeBool("CloseTimeout", true);  // a Boolean where an integer belongs
        key.writeBool("AutoRecCancel", true);
    }
    EXPECT_EQ(LoadServerParams(), Params(3000, false, false, true, 10));
}

TEST_F(HalvexSettingsTest, StartWithParametersTakesTheCommandLineAndStoresIt)
{
    SaveServerParams(Params(5000, true, false, false, 20000));
    // The command line replaces the whole stored set: unnamed fields come from the command-line
    // defaults, not the stored 5000/20000 values.
    const TStartSettings start = StartSettings({"/t2002", "/a", "/p30"}, false);
    EXPECT_EQ(start.Params, Params(2002, true, true, false, 30000));
    EXPECT_TRUE(start.SaveAtStart);
}

TEST_F(HalvexSettingsTest, StartWithoutParametersLoadsTheStoredSettings)
{
    SaveServerParams(Params(5000, true, false, false, 20000));
    const TStartSettings start = StartSettings({}, false);
    EXPECT_EQ(start.Params, Params(5000, true, false, false, 20000));
    EXPECT_TRUE(start.SaveAtStart);
}

TEST_F(HalvexSettingsTest, ActivationStartLoadsTheStoredSettingsAndNeverStoresThem)
{
    SaveServerParams(Params(5000, true, true, true, 20000));
    // The second argument marks an activation start. The stored values are used whatever the
    // arguments say, and SaveAtStart is false.
    const TStartSettings start = StartSettings({"-Embedding"}, true);
    EXPECT_EQ(start.Params, Params(5000, true, true, true, 20000));
    EXPECT_FALSE(start.SaveAtStart);
}

TEST_F(HalvexSettingsTest, ListenerSettingsDefaultToLoopback)
{
    // With no key, the listener binds to loopback and the allow list is empty.
    const TListenerSettings defaults = LoadListenerSettings();
    EXPECT_EQ(defaults.ListenAddress, "127.0.0.1");
    EXPECT_TRUE(defaults.AllowList.empty());
    {
        common::RegistryKey key{QString::fromLatin1(kServerParamsKey)};
        // The address is trimmed of spaces. The list is split on commas, semicolons and spaces,
        // and IPv6 entries are kept as text.
        key.writeString("ListenAddress", " 0.0.0.0 ");
        key.writeString("AllowList", "127.0.0.1, 10.0.0.0/8;  ::1");
    }
    const TListenerSettings stored = LoadListenerSettings();
    EXPECT_EQ(stored.ListenAddress, "0.0.0.0");
    EXPECT_EQ(stored.AllowList, (std::vector<std::string>{"127.0.0.1", "10.0.0.0/8", "::1"}));
}

TEST_F(HalvexSettingsTest, ListenerSettingsWrittenByHandAsTheReadmeShows)
{
    // Writes the settings file RegistryKey reads, by hand, to check that the plain-file format is
    // understood.
    QFile file(common::RegistryKey::fileName());
    QDir().mkpath(QFileInfo(file).path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The key path is split between the [SOFTWARE] section and the entry names. The "str:" prefix
    // marks text values, and a space separates the allow-list entries.
    file.write("[SOFTWARE]\n"
               "Lorvik\\Vontel\\A4\\Params\\ListenAddress=str:0.0.0.0\n"
               "Lorvik\\Vontel\\A4\\Params\\AllowList=str:127.0.0.1 192.168.1.0/24\n");
    file.close();
    const TListenerSettings stored = LoadListenerSettings();
    EXPECT_EQ(stored.ListenAddress, "0.0.0.0");
    EXPECT_EQ(stored.AllowList, (std::vector<std::string>{"127.0.0.1", "192.168.1.0/24"}));
}

TEST_F(HalvexSettingsTest, ListenerLimitsWithinTheirBoundsAndNamedOutsideThem)
{
    const TListenerSettings defaults = LoadListenerSettings();
    // Defaults: 10 s before the first block, and room for at least sixteen connections per
    // address.
    EXPECT_EQ(defaults.FirstBlockTimeout, std::chrono::seconds(10));
    EXPECT_GE(defaults.MaxConnectionsPerAddress, 16u) << "room for sixteen local clients at once";
    EXPECT_TRUE(defaults.Warnings.isEmpty());
    struct Case {
        // The raw stored numbers and what they should read as. 3 and 600 seconds are taken, 0 and
        // 601 are not; 20 and 64 connections are taken, 0 and 65 are not. Each refused value falls
        // back to its default with one warning, hence two per bad case.
        int firstBlock, perAddress;
        std::chrono::milliseconds wantFirstBlock;
        std::size_t wantPerAddress;
        int warnings;
    } cases[] = {
        {3, 20, std::chrono::seconds(3), 20, 0},
        {600, 64, std::chrono::seconds(600), 64, 0},
        {0, 0, defaults.FirstBlockTimeout, defaults.MaxConnectionsPerAddress, 2},
        {601, 65, defaults.FirstBlockTimeout, defaults.MaxConnectionsPerAddress, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstBlock);
        {
            common::RegistryKey key{QString::fromLatin1(kServerParamsKey)};
            // The time-out is stored in seconds: 3 reads back as std::chrono::seconds(3).
            key.writeInteger("FirstBlockTimeout", c.firstBlock);
            key.writeInteger("ConnectionsPerAddress", c.perAddress);
        }
        const TListenerSettings read = LoadListenerSettings();
        EXPECT_EQ(read.FirstBlockTimeout, c.wantFirstBlock);
        EXPECT_EQ(read.MaxConnectionsPerAddress, c.wantPerAddress);
        ASSERT_EQ(read.Warnings.size(), c.warnings);
        // The first warning is about FirstBlockTimeout and quotes the raw number that was refused.
        if (c.warnings) EXPECT_TRUE(read.Warnings[0].contains("\"FirstBlockTimeout\" (" + QString::number(c.firstBlock)));
    }
}

TEST_F(HalvexSettingsTest, HugeAllowListIsRefusedByItsLengthWithAShortText)
{
    // Twenty megabytes of one "address": refused before it is split or parsed, and the text that
    // says so does not quote it.
    {
        common::RegistryKey key{QString::fromLatin1(kServerParamsKey)};
        key.writeString("AllowList", QString(20 * 1024 * 1024, QLatin1Char('7')));
    }
    const TListenerSettings read = LoadListenerSettings();
    // An empty list means only the loopback default applies; the warning stays under 200
    // characters.
    EXPECT_TRUE(read.AllowList.empty()) << "loopback stays";
    ASSERT_EQ(read.Warnings.size(), 1);
    EXPECT_LT(read.Warnings[0].size(), 200);
    EXPECT_TRUE(read.Warnings[0].contains("\"AllowList\""));

    // Just within the bound the value is taken, and a bad entry in it is quoted cut.
    {
        common::RegistryKey key{QString::fromLatin1(kServerParamsKey)};
        // Exactly kMaxAllowListLength characters is accepted, as one entry, since it holds no
        // separator.
        key.writeString("AllowList", QString(kMaxAllowListLength, QLatin1Char('7')));
    }
    const TListenerSettings longest = LoadListenerSettings();
    ASSERT_EQ(longest.AllowList.size(), 1u);
    try {
        // Parsing rejects the entry. The message quotes its first digits, ends with an ellipsis
        // (U+2026) and stays under 160 characters.
        TAllowList::Parse(longest.AllowList);
        ADD_FAILURE() << "no address";
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(text.startsWith("Неверный адрес в списке разрешенных: 7777")) << text.left(80).toStdString();
        EXPECT_TRUE(text.endsWith(QString(QChar(0x2026))));
        EXPECT_LT(text.size(), 160);
    }
}

TEST(HalvexCommandLineTest, ALongParameterIsQuotedCut)
{
    // "/t" with 5000 nines is no valid port; the warning quotes the parameter cut, so the text
    // stays under 200 characters.
    const TCommandLine line = ParseCommandLine({"/t" + QString(5000, QLatin1Char('9'))});
    ASSERT_EQ(line.Warnings.size(), 1);
    EXPECT_LT(line.Warnings[0].size(), 200);
}

} // namespace
} // namespace halvex
