/*
 * Table tests for NormalizePath with a backslash or the default slash separator, and for
 * ListContainsText.
 */
#include "pathtext.h"

#include <gtest/gtest.h>

using namespace tessa;

// Inside a path, a run of two backslashes becomes one and a run of three becomes two; at the
// start, one or five backslashes both become exactly two, so a network path keeps its prefix.
TEST(NormalizePath, BackslashFormWithNetworkBranch)
{
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {R"(a\\\b)", R"(a\\b)"},
        {R"(C:\\v.avi)", R"(C:\v.avi)"},
        {R"(\\server\share\\v.avi)", R"(\\server\share\v.avi)"},
        {R"(\x)", R"(\\x)"},
        {R"(\\\\\x\\\y)", R"(\\x\\y)"},
        {R"(D:\)", R"(D:\)"},
        {R"(D:\\a\)", R"(D:\a\)"},
        {"", ""},
        {"plain", "plain"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NormalizePath(QString::fromLatin1(c.in), QLatin1Char('\\')), QString::fromLatin1(c.out)) << c.in;
}

// The slash form has no special case at the start: "//a" gives "/a" and "///a" gives "//a".
TEST(NormalizePath, SlashFormHasNoNetworkBranch)
{
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"/a//b", "/a/b"}, {"//a", "/a"},          {"///a", "//a"}, {"/v//", "/v/"},
        {"a///b", "a//b"}, {"/m/x//y.avi", "/m/x/y.avi"}, {"", ""},
        {R"(C:\\v.avi)", R"(C:\\v.avi)"}, // a backslash is an ordinary character here
    };
    for (const auto &c : cases)
        EXPECT_EQ(NormalizePath(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

// Matching is exact and case-sensitive, and an empty list matches nothing, not even the empty
// text.
TEST(ListContainsText, ExactComparison)
{
    const QStringList list{"/v/A.avi", "/v/b.avi", "/v/b.avi"};
    EXPECT_TRUE(ListContainsText(list, "/v/b.avi"));
    EXPECT_FALSE(ListContainsText(list, "/v/a.avi")); // case counts
    EXPECT_FALSE(ListContainsText(list, "/v/b.avi "));
    EXPECT_FALSE(ListContainsText({}, ""));
    EXPECT_TRUE(ListContainsText({""}, ""));
}
