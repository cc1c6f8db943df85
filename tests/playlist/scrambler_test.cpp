#include "scrambler.h"

#include "errortrap.h"

#include <QByteArray>

#include <gtest/gtest.h>

using namespace tessa;

namespace {

QByteArray bytesOf(const QString &latin1Text)
{
    return latin1Text.toLatin1();
}

} // namespace

// Worked out by hand from the rule: each byte plus the key byte at its place ("quillmar",
// cycling), less 255 when the sum passes 255.
TEST(Scrambler, MatchesTheRuleWorkedByHand)
{
    // a+q=210, b+u=215, c+i=204, d+l=208, e+l=209, f+m=211, g+a=200, h+r=218, and the ninth
    // character takes the key's first again: i+q=218.
    EXPECT_EQ(bytesOf(ScrambleText(QStringLiteral("abcdefghi"), kSampleListKey)),
              QByteArray::fromHex("d2d7ccd0d1d3c8dada"));
    // "é" is two UTF-8 bytes, C3 A9: 195+108=303 wraps to 48, 169+109=278 wraps to 23.
    EXPECT_EQ(bytesOf(ScrambleText(QStringLiteral("/P/a\u00e9"), kSampleListKey)),
              QByteArray::fromHex("a0c598cd3017"));
    // U+008A is C2 8A: 138+117 is exactly 255 and stays; U+008B gives 256, which wraps to 1.
    EXPECT_EQ(bytesOf(ScrambleText(QStringLiteral("\u008a"), kSampleListKey)), QByteArray::fromHex("34ff"));
    EXPECT_EQ(bytesOf(ScrambleText(QStringLiteral("\u008b"), kSampleListKey)), QByteArray::fromHex("3401"));
    EXPECT_EQ(ScrambleText(QString(), kSampleListKey), QString());
}

TEST(Scrambler, UnscramblingGivesTheTextBack)
{
    const QString texts[] = {
        QStringLiteral("/opt/tessaview/Samples/Mandelbrot Dive.mp4|/opt/tessaview/Samples/Hue Wheel.mov"),
        QStringLiteral("a"),
        QStringLiteral("\u008a\u008b\u00ff~|;=\\\"\r\n"),
        QStringLiteral("/home/zo\u00eb/V\u00eddeos/\u65e5\u672c/\U0001F3AC clip.avi"),
    };
    for (const QString &text : texts) {
        const QString scrambled = ScrambleText(text, kSampleListKey);
        EXPECT_EQ(scrambled.size(), text.toUtf8().size());
        EXPECT_EQ(UnscrambleText(scrambled, kSampleListKey), text);
    }
    // Every one- and two-byte character, so every byte those use meets every key position.
    QString every;
    for (char16_t c = 1; c < 0x800; ++c)
        every.append(QChar(c));
    EXPECT_EQ(UnscrambleText(ScrambleText(every, kSampleListKey), kSampleListKey), every);
}

TEST(Scrambler, LongerTextThanItsCounterCanWalkIsAnOverflow)
{
    const QString longest(kScramblerMaxLength, QLatin1Char('x'));
    EXPECT_EQ(UnscrambleText(ScrambleText(longest, kSampleListKey), kSampleListKey), longest);

    const QString tooLong(kScramblerMaxLength + 1, QLatin1Char('x'));
    try {
        ScrambleText(tooLong, kSampleListKey);
        FAIL() << "no failure";
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.description(), QStringLiteral("Overflow"));
    }
    EXPECT_THROW(UnscrambleText(tooLong, kSampleListKey), Failure);
}
