#include "nametext.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include <algorithm>

using namespace tessa;

TEST(NaturalOrder, SortsAsFileManagersShowNames)
{
    QList<QByteArray> names{"clip10.avi", "Clip2.avi", "clip2.avi", "clip02.avi", "b", "A", "a", "_x",
                            "z9", "z10", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", "ete", "10", "9", ""};
    std::sort(names.begin(), names.end(), [](const QByteArray &a, const QByteArray &b) { return naturalLess(a, b); });
    // Digits by value, letters without case; names equal so far by their bytes (upper case,
    // with lower codes, first); the order is total.
    EXPECT_EQ(names, (QList<QByteArray>{"", "9", "10", "_x", "A", "a", "b", "Clip2.avi", "clip02.avi", "clip2.avi",
                                        "clip10.avi", "ete", "z9", "z10", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"}));
    EXPECT_EQ(naturalCompare("x", "x"), 0);
    EXPECT_LT(naturalCompare("a99999999999999999999b", "a100000000000000000000a"), 0); // runs longer than 64 bits
}

TEST(Utf8Names, ValidityAndLength)
{
    const struct
    {
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"caf\xC3\xA9", true},
        {"\xF0\x9F\x98\x80", true},
        {"bad\xFF", false},
        {"\xC3", false},             // cut short
        {"\xC0\xAF", false},         // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // beyond Unicode
    };
    for (const auto &c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes.toHex().constData();
    EXPECT_EQ(codePointCount(QByteArrayView("caf\xC3\xA9\xF0\x9F\x98\x80")), 5);
    EXPECT_EQ(codePointCount(QStringLiteral("caf\u00e9\U0001F600")), 5);
}
