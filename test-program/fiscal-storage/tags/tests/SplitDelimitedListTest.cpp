// A list typed in one field: commas and blanks between the items, quotes keeping blanks.
#include "SplitDelimitedList.h"

#include <gtest/gtest.h>

namespace quorbin {
namespace {

TEST(SplitDelimitedList, Items)
{
    struct Case {
        const char* text;
        QStringList items;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a,b", {"a", "b"}},
        {"a b", {"a", "b"}},
        {"\"a b\"", {"a b"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {" ,", {"", ""}},
        {"a , b", {"a", "b"}},
        {"  +7900 , \"+7 901\",+7902", {"+7900", "+7 901", "+7902"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"open", {"open"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(splitDelimitedList(QString::fromUtf8(c.text)), c.items);
    }
}

} // namespace
} // namespace quorbin
