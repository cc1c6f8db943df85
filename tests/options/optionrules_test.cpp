/*
 * Tests the rules behind the option text fields: the warning each field gives for typed text, the
 * spacing of one caption that leaves room for a field, and the size tip shown for the two
 * window-size fields. validationMessage returns no message for acceptable text and one of a few
 * fixed messages otherwise. pixelSizeTip turns a size into whole pixels, or gives an empty tip.
 */
#include "optionrules.h"

#include <gtest/gtest.h>

using namespace tessa;

TEST(OptionValidation, MessagesForEachField)
{
    const QString numeric = QStringLiteral("Must be a numeric entry.");
    struct Case
    {
        OptionField field;
        QString text;
        std::optional<QString> message;
    };
    // Numbers may carry surrounding blanks, decimals and exponents ("5.7e2" is 570 and passes),
    // but no letters or group separators, and blank text counts as non-numeric. Each field's lower
    // bound is tested just below it and at it. Text5 accepts any number, even a negative one.
    const Case cases[] = {
        {OptionField::Text1, QString(), numeric},
        {OptionField::Text1, QStringLiteral("   "), numeric},
        {OptionField::Text1, QStringLiteral("12a"), numeric},
        {OptionField::Text1, QStringLiteral("-100"), QStringLiteral("Must be 570 or higher.")},
        {OptionField::Text1, QStringLiteral("500"), QStringLiteral("Must be 570 or higher.")},
        {OptionField::Text1, QStringLiteral("569.5"), QStringLiteral("Must be 570 or higher.")},
        {OptionField::Text1, QStringLiteral("50"), QStringLiteral("Must be 570 or higher.")},
        {OptionField::Text1, QStringLiteral("570.0"), std::nullopt},
        {OptionField::Text1, QStringLiteral(" 5865 "), std::nullopt},
        {OptionField::Text1, QStringLiteral("5.7e2"), std::nullopt},
        {OptionField::Text2, QStringLiteral("40"), QStringLiteral("Must be 50 or higher.")},
        {OptionField::Text2, QStringLiteral("50"), std::nullopt},
        {OptionField::Text2, QStringLiteral("300"), std::nullopt},
        {OptionField::Text2, QStringLiteral("1,000"), numeric},
        {OptionField::Text3, QStringLiteral("0"), QStringLiteral("Must be 1 second or higher.")},
        {OptionField::Text3, QStringLiteral("0.5"), QStringLiteral("Must be 1 second or higher.")},
        {OptionField::Text3, QStringLiteral("1"), std::nullopt},
        {OptionField::Text3, QStringLiteral("ten"), numeric},
        {OptionField::Text4, QStringLiteral("0"), QStringLiteral("Must be 1 or higher.")},
        {OptionField::Text4, QStringLiteral("1.5"), std::nullopt},
        {OptionField::Text4, QString(), numeric},
        {OptionField::Text5, QStringLiteral("0"), std::nullopt},
        {OptionField::Text5, QStringLiteral("-3"), std::nullopt},
        {OptionField::Text5, QString(), numeric},
    };
    for (const Case &c : cases)
        EXPECT_EQ(validationMessage(c.field, c.text), c.message)
            << "Text" << static_cast<int>(c.field) + 1 << " with \"" << qPrintable(c.text) << "\"";
}

TEST(OptionCaptions, Check2LeavesNineteenBlanksForText3)
{
    EXPECT_EQ(captions::kCheck2, QStringLiteral("Hide controls and window edges after                   seconds"));
    // The caption is checked against its parts, so the blanks reserved for Text3 between the
    // leading words and "seconds" stay kCheck2GapBlanks wide.
    EXPECT_TRUE(captions::kCheck2.startsWith(captions::kCheck2BeforeGap + QString(captions::kCheck2GapBlanks, QLatin1Char(' '))
                                             + QStringLiteral("seconds")));
}

TEST(OptionSizeTip, SaysTheWindowSizeInPixels)
{
    struct Case
    {
        OptionField field;
        const char *text;
        const char *tip;
    };
    // The tip divides by 15 and rounds half up: 5865 gives 391, 50 gives 3.33 and so 3, and 577.5
    // gives 38.5 and so 39. Empty, non-numeric or out-of-range text gives an empty tip.
    const Case cases[] = {
        {OptionField::Text1, "5865", "391 pixels high"},
        {OptionField::Text2, "6705", "447 pixels wide"},
        {OptionField::Text2, " 50 ", "3 pixels wide"},
        {OptionField::Text1, "577.5", "39 pixels high"}, // half a pixel rounds up, as a window system rounds
        {OptionField::Text1, "1.5e4", "1000 pixels high"},
        {OptionField::Text1, "", ""},
        {OptionField::Text2, "wide", ""},
        {OptionField::Text2, "1e300", ""}, // no window is that wide; nothing to say
    };
    for (const Case &c : cases)
        EXPECT_EQ(pixelSizeTip(c.field, QString::fromLatin1(c.text)), QString::fromLatin1(c.tip)) << c.text;
}
