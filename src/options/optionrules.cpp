/*
 * Checks the play options' text fields and builds the texts shown beside them. Text must be
 * numeric before any minimum for its field applies. The size fields also get a tooltip that
 * converts twips to pixels through kTwipsPerPixel. Messages are returned, never shown, so the
 * caller decides when to show them.
 */
#include "optionrules.h"

#include "geometry.h"
#include "numeric.h"

#include <cmath>

namespace tessa {

namespace {

// The player window's size is checked against the smallest window the placement can handle:
// 570 twips high (the caption bar and the player's control bar), 50 twips wide.
constexpr int kMinimumHeightTwips = 570;
constexpr int kMinimumWidthTwips = 50;

QString atLeast(int minimum)
{
    return QStringLiteral("Must be ") + QString::number(minimum) + QStringLiteral(" or higher.");
}

} // namespace

std::optional<QString> validationMessage(OptionField field, const QString &text)
{
    if (!isNumeric(text))
        return QStringLiteral("Must be a numeric entry.");
    const double value = toDouble(text);
    // Values are compared as doubles, so a fraction counts: 569.5 in Text1 is still below 570.
    switch (field) {
    case OptionField::Text1:
        if (value < kMinimumHeightTwips)
            return atLeast(kMinimumHeightTwips);
        break;
    case OptionField::Text2:
        if (value < kMinimumWidthTwips)
            return atLeast(kMinimumWidthTwips);
        break;
    case OptionField::Text3:
        if (value < 1)
            return QStringLiteral("Must be 1 second or higher.");
        break;
    case OptionField::Text4:
        if (value < 1)
            return QStringLiteral("Must be 1 or higher.");
        break;
    case OptionField::Text5:
        break; // any number: the play-length rule takes what it is given
    }
    return std::nullopt;
}

QString pixelSizeTip(OptionField field, const QString &text)
{
    if (!isNumeric(text))
        return {};
    const double twips = toDouble(text);
    // Beyond 1e12 twips there is no tip, which keeps the rounded pixel count well inside a long
    // long.
    if (std::abs(twips) > 1e12)
        return {};
    // llround rounds halves away from zero, unlike the half-to-even rounding of the numeric
    // helpers.
    const QString pixels = QString::number(std::llround(twips / kTwipsPerPixel));
    return pixels + (field == OptionField::Text1 ? QStringLiteral(" pixels high") : QStringLiteral(" pixels wide"));
}

QString playOnlyHelpText(const QString &option2Caption, const QString &label2Caption)
{
    // The two captions are inserted as they are, so the help names whatever the controls currently
    // show.
    return QStringLiteral("If you select '") + option2Caption + QStringLiteral(" x ") + label2Caption
        + QStringLiteral("' and use 4 in the textbox and load 8 videos into software: play video files 1, 2, 3, 4 "
                         "and when one of the videos ends, play file 5, when another video ends play file 6, etc.");
}

} // namespace tessa
