/*
 * Table tests for the name helpers the scan relies on: natural ordering of byte names, UTF-8
 * validation and code point counting, detection of unsafe characters in both text and raw byte
 * form, and case-insensitive wildcard matching. Each table puts inputs beside the expected result,
 * and a failure prints the input that broke it.
 */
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
    // Worked from the expected order: '_x' sorts before 'A' and 'a', so letters compare as lower
    // case (0x5F is below 0x61); 'Clip2.avi', 'clip02.avi' and 'clip2.avi' tie on digit value and
    // folded letters, then fall to their bytes, 'C' before 'c' and '0' before '2'.
    std::sort(names.begin(), names.end(), [](const QByteArray &a, const QByteArray &b) { return naturalLess(a, b); });
    // Digits by value, letters without case; names equal so far by their bytes (upper case,
    // with lower codes, first); the order is total.
    EXPECT_EQ(names, (QList<QByteArray>{"", "9", "10", "_x", "A", "a", "b", "Clip2.avi", "clip02.avi", "clip2.avi",
                                        "clip10.avi", "ete", "z9", "z10", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"}));
    EXPECT_EQ(naturalCompare("x", "x"), 0);
    // The digit runs decide before the trailing letters: twenty nines are smaller than a one
    // followed by twenty zeros, though 'b' is greater than 'a'.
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
    // Three ASCII letters plus two multi-byte sequences give 5; the text form also gives 5, so a
    // UTF-16 surrogate pair counts as one code point.
    EXPECT_EQ(codePointCount(QByteArrayView("caf\xC3\xA9\xF0\x9F\x98\x80")), 5);
    EXPECT_EQ(codePointCount(QStringLiteral("caf\u00e9\U0001F600")), 5);
}

// Tab, DEL and the C1 controls 0x80 to 0x9F are unsafe, as is '?', while the no-break space at
// 0xA0, just past that range, is not.
TEST(HasUnsafeNameChars, Table)
{
    const struct
    {
        QString name;
        bool unsafe;
    } cases[] = {
        {"", false},
        {"Holiday 2021", false},
        {QStringLiteral("caf\u00e9 \u00a0nbsp"), false},
        {QStringLiteral("\u65e5\u672c \U0001F600"), false},
        {"tab\there", true},
        {"what?", true},
        {QStringLiteral("del\u007f"), true},
        {QStringLiteral("c1\u0085"), true},
        {QStringLiteral("c1end\u009f"), true},
        {QStringLiteral("after\u00a0"), false},
        {QString::fromUtf8("bad\xff"), true}, // decoded invalid UTF-8
        {QStringLiteral("\uFFFD"), true},     // a replacement character found as it is on disk
        {QStringLiteral("ok\uFFFC\uFFFE"), false},
        {QString(QChar(0xD800)), true},       // unpaired surrogate
    };
    // The scan tests raw bytes, the rest of the program texts: both say the same of every name.
    for (const auto &c : cases) {
        EXPECT_EQ(HasUnsafeNameChars(c.name), c.unsafe) << c.name.toStdString();
        EXPECT_EQ(HasUnsafeNameBytes(c.name.toUtf8()), c.unsafe) << c.name.toStdString();
    }
    // These byte strings cannot come out of toUtf8, so only the byte check sees them.
    EXPECT_TRUE(HasUnsafeNameBytes("bad\xff"));
    EXPECT_TRUE(HasUnsafeNameBytes("\xC0\xAF")); // overlong "/"
    EXPECT_FALSE(HasUnsafeNameBytes("caf\xC3\xA9"));
}

TEST(WildcardMatch, Table)
{
    const struct
    {
        const char *name;
        const char *pattern;
        bool matches;
    } cases[] = {
        {"clip.avi", "*.avi", true},  {"CLIP.AVI", "*.avi", true},   {".avi", "*.avi", true},
        {"clip.avi.txt", "*.avi", false}, {"clipavi", "*.avi", false}, {"noext", "*.*", true},
        {"a.mpeg", "*.mpg", false},   {"ab.txt", "a?.txt", true},    {"a.txt", "a?.txt", false},
        {"x", "*", true},             {"a.b.c", "*.c", true},        {"abc", "a*b*c", true},
        {"abxc", "a*b?c", true},      {"ac", "a*b*c", false},
    };
    // Matching ignores case; '*' may match nothing, as '.avi' shows, '?' takes exactly one
    // character, and '*.*' matches even a name with no dot.
    for (const auto &c : cases)
        EXPECT_EQ(matchesWildcard(QString::fromLatin1(c.name), QString::fromLatin1(c.pattern)), c.matches)
            << c.name << " ~ " << c.pattern;
    // Case folding reaches beyond ASCII letters as well.
    EXPECT_TRUE(matchesWildcard(QStringLiteral("\u00c9T\u00c9.AVI"), QStringLiteral("\u00e9t\u00e9.avi")));
}
