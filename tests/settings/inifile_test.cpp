/*
 * Tests the INI document behind the settings: values must come back unchanged whatever text they
 * hold, an edit must leave every other byte of the file alone, malformed lines read as absent, and
 * new sections and keys land in fixed places. Document parses bytes when constructed, value
 * returns an optional text, setValue edits in place and toBytes gives the file back.
 */
#include "inifile.h"

#include <gtest/gtest.h>

using tessa::ini::Document;

namespace {

// Every Latin-1 character except NUL, codes 1 through 255, so separators, controls and high bytes
// all appear in one value.
QString allLatin1()
{
    QString text;
    for (int c = 1; c <= 255; ++c)
        text += QChar(char16_t(c));
    return text;
}

struct RoundTrip
{
    const char *name;
    QString key;
    QString value;
};

// Lets gtest print a failing case by its name instead of its raw value.
void PrintTo(const RoundTrip &c, std::ostream *out)
{
    *out << c.name;
}

class IniRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
};

} // namespace

TEST_P(IniRoundTrip, ValueSurvivesWriteAndRead)
{
    const RoundTrip &c = GetParam();
    Document written("[Other]\nx=1\n");
    // The tested key goes into a new section followed by a second key, so a value that swallowed
    // or split a line would disturb After.
    written.setValue(QStringLiteral("Tessaview"), c.key, c.value);
    written.setValue(QStringLiteral("Tessaview"), QStringLiteral("After"), QStringLiteral("kept"));
    const QByteArray bytes = written.toBytes();

    const Document read(bytes);
    ASSERT_TRUE(read.value(QStringLiteral("Tessaview"), c.key).has_value()) << bytes.constData();
    EXPECT_EQ(*read.value(QStringLiteral("Tessaview"), c.key), c.value) << bytes.constData();
    // Nothing the value holds may leak into the neighbouring lines.
    EXPECT_EQ(read.value(QStringLiteral("Tessaview"), QStringLiteral("After")), QStringLiteral("kept"));
    EXPECT_EQ(read.value(QStringLiteral("Other"), QStringLiteral("x")), QStringLiteral("1"));
    // The six lines are '[Other]', 'x=1', the blank line, the section header, the tested key and
    // After, so a line break inside any value must be written in some escaped form.
    EXPECT_EQ(bytes.count('\n'), 6) << "one line per entry, one per header, one blank";
}

// Each name field becomes the gtest suffix, so it must stay a plain identifier.
INSTANTIATE_TEST_SUITE_P(
    Texts, IniRoundTrip,
    ::testing::Values(
        RoundTrip{"Empty", QStringLiteral("Text3"), QString()},
        RoundTrip{"KeyWithBlank", QStringLiteral("Slideshow Interval"), QStringLiteral("10")},
        RoundTrip{"Latin1AllBytes", QStringLiteral("Snapshot"), allLatin1()},
        RoundTrip{"Separators", QStringLiteral("Listview5"), QStringLiteral("/a=b;c;\"q\";'s';\\\\srv\\x;")},
        RoundTrip{"LineBreaks", QStringLiteral("Snapshot"), QStringLiteral("a\r\nb\rc\nd\r\r")},
        RoundTrip{"BlanksAtEnds", QStringLiteral("Height"), QStringLiteral("  5865 \t ")},
        RoundTrip{"LooksLikeSection", QStringLiteral("Snapshot"), QStringLiteral("[Tessaview]")},
        RoundTrip{"LooksLikeEscape", QStringLiteral("Snapshot"), QStringLiteral("\\x41\\u0041\\n\\")},
        RoundTrip{"LoneSurrogate", QStringLiteral("Snapshot"), QString(QChar(char16_t(0xD800))) + QStringLiteral("x")},
        RoundTrip{"BeyondBmp", QStringLiteral("LastFolder"), QStringLiteral("/m\u00e9dia/\U0001F3AC")},
        RoundTrip{"OddKey", QStringLiteral(" [k=v]; "), QStringLiteral("v")},
        RoundTrip{"CommentKey", QStringLiteral("#k"), QStringLiteral(";v")}),
    [](const ::testing::TestParamInfo<RoundTrip> &info) { return std::string(info.param.name); });

TEST(IniDocument, ChangingOneValueKeepsEveryOtherLineByteForByte)
{
    // A byte order mark, CRLF endings, a line without '=' and raw binary bytes, all of which must
    // survive the edit untouched.
    const QByteArray original = QByteArrayLiteral("\xEF\xBB\xBF; a comment\r\n"
                                                  "[Tessaview]\r\n"
                                                  "Check1 = 1\r\n"
                                                  "garbage without equals\xFF\xFE\r\n"
                                                  "Height=900\r\n"
                                                  "\r\n"
                                                  "[Other]\n"
                                                  "Height=5\n"
                                                  "\x01\x02 binary\n");
    Document document(original);
    // Blanks around the '=' are trimmed on reading, so 'Check1 = 1' gives '1'.
    EXPECT_EQ(document.value(QStringLiteral("Tessaview"), QStringLiteral("Check1")), QStringLiteral("1"));
    EXPECT_EQ(document.value(QStringLiteral("Tessaview"), QStringLiteral("Height")), QStringLiteral("900"));
    EXPECT_EQ(document.value(QStringLiteral("Other"), QStringLiteral("Height")), QStringLiteral("5"));

    document.setValue(QStringLiteral("Tessaview"), QStringLiteral("Height"), QStringLiteral("1000"));
    document.setValue(QStringLiteral("Tessaview"), QStringLiteral("Width"), QStringLiteral("50"));
    QByteArray expected = original;
    // The changed line and the new key, placed after the section's last entry and before the blank
    // line, are written with LF endings, while every other line keeps its CRLF.
    expected.replace("Height=900\r\n", "Height=1000\nWidth=50\n");
    EXPECT_EQ(document.toBytes(), expected);
}

TEST(IniDocument, JunkReadsAsMissingValues)
{
    // Lines with no '=', an empty key and a header with no closing bracket add nothing, so Check1
    // has no value.
    const Document junk(QByteArrayLiteral("\x00\x01\xFF=\n=no key\n[Tessaview\nCheck1\n[Tessaview]\nCheck2=\n"));
    EXPECT_FALSE(junk.value(QStringLiteral("Tessaview"), QStringLiteral("Check1")).has_value());
    // An '=' with nothing after it is a present, empty value, unlike a missing key.
    EXPECT_EQ(junk.value(QStringLiteral("Tessaview"), QStringLiteral("Check2")), QString());
}

TEST(IniDocument, NewSectionGoesAtTheEndAndFirstEntryWins)
{
    Document document(QByteArrayLiteral("[A]\nk=1\nk=2"));
    EXPECT_EQ(document.value(QStringLiteral("A"), QStringLiteral("k")), QStringLiteral("1"));
    document.setValue(QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("3"));
    // The unterminated last line gets its newline, a blank line comes before the new section, and
    // the duplicate k=2 stays in the file though only the first is read.
    EXPECT_EQ(document.toBytes(), QByteArrayLiteral("[A]\nk=1\nk=2\n\n[B]\nk=3\n"));
}
