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
        {"log-quoted text with control codes", "Password='a'#$0D'b' next", "Password=*** next"},
        {"log-quoted text with a doubled quote", "Password='it''s;x' next", "Password=*** next"},
        {"double-quoted text", "{\"password\": \"a,b\", \"user\": 1}", "{\"password\": ***, \"user\": 1}"},
        {"escaped quotes inside a quoted value", "Password=\"a\\\"b;c\\\"\" next", "Password=*** next"},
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

} // namespace
} // namespace common
