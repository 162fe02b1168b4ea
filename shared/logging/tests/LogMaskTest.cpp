/*
 * Pins down MaskSecrets and MaskedValue by example. A name holding password, passwd, pwd, пароль
 * or secret in any letter case, or ending in token, followed by ':', '=' or ':=' has its value
 * replaced by ***. An unquoted value runs to the line end, so later pairs on that line go too. A
 * quoted value whose closing quote is followed by a separator or the line end is replaced alone.
 * Names that only start with token, and names with no separator after them, stay as written.
 */
#include "LogMask.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(LogMaskTest, MasksValuesNamedAsSecrets)
{
    struct Case {
        const char* name;
        const char* text;
        const char* masked;
    };
    // Each row is input and expected output, and the row name shows in a failure through
    // SCOPED_TRACE. In the ')' row an unquoted value swallows the closing bracket and all after
    // it. The quoted rows keep the text after the closing quote because a separator follows it.
    const Case cases[] = {
        {"colon form", "Password: 30", "Password: ***"},
        {"equals form", "password=secret123", "password=***"},
        {"assignment form", "Password := 1", "Password := ***"},
        {"any letter case, the rest of the line is the value", "PASSWD=x, PWD=y", "PASSWD=***"},
        {"part of a longer name", "SysAdminPassword: 30", "SysAdminPassword: ***"},
        {"Russian, any case", "пароль кассира=3\nПАРОЛЬ: 1; Пароль кассира: 2", "пароль кассира=***\nПАРОЛЬ: ***"},
        {"secrets", "ClientSecret=zz", "ClientSecret=***"},
        {"';' inside the value", "Password = Ab;cdSECRETTAIL", "Password = ***"},
        {"',' inside the value", "Password=a,b,c\r\nPort=5", "Password=***\r\nPort=5"},
        {"')' inside the value", "Open(Password=12 34), Port=5)", "Open(Password=***"},
        {"quote inside an unquoted value", "Password: ab\"cd'ef", "Password: ***"},
        {"log-quoted text with control codes", "Password='a'#$0D'b', Port=5", "Password=***, Port=5"},
        {"log-quoted text with a doubled quote", "Open(Password='it''s;x')", "Open(Password=***)"},
        {"double-quoted text", "{\"password\": \"a,b\", \"user\": 1}", "{\"password\": ***, \"user\": 1}"},
        {"escaped quotes inside a quoted value", "{\"Password\": \"a\\\"b;c\\\"\" }", "{\"Password\": *** }"},
        {"an open quote runs to the end", "Password=\"abc\r\nrest", "Password=***"},
        {"value runs to the line end", "Password: my secret phrase\r\nnext", "Password: ***\r\nnext"},
        {"colons inside the value", "Password: a:b:c", "Password: ***"},
        {"empty value stays", "Password=\nPort=1", "Password=\nPort=1"},
        {"the token itself", "Token: abc.def", "Token: ***"},
        {"a name ending in token", "[DEBUG] TNimbar AuthToken = x1", "[DEBUG] TNimbar AuthToken = ***"},
        {"token named in words", "Quil token: 12345", "Quil token: ***"},
        {"token in a JSON member", "{\"KKMToken\":\"abc\",\"Serial\":\"12\"}", "{\"KKMToken\":***,\"Serial\":\"12\"}"},
        {"a count of tokens stays readable", "TokenCount: 3", "TokenCount: 3"},
        {"a token setting stays readable", "Token timeout = 30; Tokens=2", "Token timeout = 30; Tokens=2"},
        {"other names untouched", "Timeout: 100, Port=5", "Timeout: 100, Port=5"},
        {"a sentence ends the name", "Password changed. Mode: 1", "Password changed. Mode: 1"},
        {"no separator, nothing to mask", "Password changed", "Password changed"},
        {"hex dump untouched", "-> 02 05 01 1E 00 00 00", "-> 02 05 01 1E 00 00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MaskSecrets(c.text), c.masked);
    }
}

// A value is masked whole whatever it holds: a closing quote ends it only where the line or a
// separator follows.
TEST(LogMaskTest, MasksTheWholeValueWhateverItHolds)
{
    struct Case {
        const char* name;
        const char* value;
    };
    // Each value ends in SECRET, so a mask that stopped at a quote, bracket or inner separator
    // would leave SECRET in the output and fail.
    const Case cases[] = {
        {"quoted text with more after it", "\"q\"SECRET"},
        {"escaped quotes", "\\\"q\\\"SECRET"},
        {"log quotes with more after them", "'q'SECRET"},
        {"two quoted texts", "\"q\" \"SECRET\""},
        {"a quote inside", "ab\"SECRET"},
        {"brackets", "(a)[b]{SECRET}"},
        {"a list", "[a, \"b\", SECRET]"},
        {"an object", "{\"k\": \"SECRET\"}"},
        {"commas and semicolons", "a,b;SECRET"},
        {"separators", "a=b:SECRET"},
        {"only quotes", "\"\"\"\"SECRET"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each value goes behind an English name with blanks around '=', a Russian name and a
        // token name. The second check shows that CR LF ends even such a value and leaves the next
        // line as it was.
        for (const std::string prefix : {"SetParameter: Password = ", "Пароль: ", "AuthToken="}) {
            const std::string line = prefix + c.value;
            EXPECT_EQ(MaskSecrets(line), prefix + "***");
            EXPECT_EQ(MaskSecrets(line + "\r\nPort=5"), prefix + "***\r\nPort=5");
        }
    }
}

// MaskedValue decides by the name alone. A secret name masks any non-empty value whole and leaves
// an empty value empty; other names, TokenCount among them, keep the value even when it holds
// quotes.
TEST(LogMaskTest, ValueMaskedByItsName)
{
    EXPECT_EQ(MaskedValue("Password", "\"q\", Port=SECRET"), "***");
    EXPECT_EQ(MaskedValue("ПарольАдминистратора", "30"), "***");
    EXPECT_EQ(MaskedValue("KKMToken", "x"), "***");
    EXPECT_EQ(MaskedValue("Password", ""), "");
    EXPECT_EQ(MaskedValue("TokenCount", "3"), "3");
    EXPECT_EQ(MaskedValue("Port", "\"q\"x"), "\"q\"x");
}

} // namespace
} // namespace common
