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
        {"any letter case", "PASSWD=x, PWD=y", "PASSWD=***, PWD=***"},
        {"part of a longer name", "SysAdminPassword: 30", "SysAdminPassword: ***"},
        {"Russian, any case", "ПАРОЛЬ: 1; Пароль кассира: 2; пароль=3", "ПАРОЛЬ: ***; Пароль кассира: ***; пароль=***"},
        {"tokens and secrets", "Token: abc.def; ClientSecret=zz", "Token: ***; ClientSecret=***"},
        {"value ends at a list separator", "Open(Password=12 34, Port=5)", "Open(Password=***, Port=5)"},
        {"log-quoted text with control codes", "Password='a'#$0D'b' next", "Password=*** next"},
        {"double-quoted text", "{\"password\": \"a,b\", \"user\": 1}", "{\"password\": ***, \"user\": 1}"},
        {"value runs to the line end", "Password: my secret phrase\r\nnext", "Password: ***\r\nnext"},
        {"colons inside the value", "Password: a:b:c", "Password: ***"},
        {"empty value stays", "Password=, Port=1", "Password=, Port=1"},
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
