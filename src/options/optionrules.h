#pragma once

#include <QString>

#include <optional>

namespace tessa {

// The text fields of the play options, by the names the program has always given them.
enum class OptionField {
    Text1, // PlayerHeight, twips
    Text2, // PlayerWidth, twips
    Text3, // HideChromeSeconds
    Text4, // SimultaneousCount
    Text5, // PlayLengthSeconds
};

// What leaving the field with `text` in it says, or nothing when the text is acceptable.
// Only a warning: the text itself is never changed.
std::optional<QString> validationMessage(OptionField field, const QString &text);

// The window size that a size field's twips make on the screen, as its tooltip shows it:
// "391 pixels high", "447 pixels wide"; nothing for text that is not a number.
QString pixelSizeTip(OptionField field, const QString &text);

// The help shown by the "?" button of "Play only", built from the two captions it names.
QString playOnlyHelpText(const QString &option2Caption, const QString &label2Caption);

namespace captions {
inline const QString kCheck2 = QStringLiteral("Hide controls and window edges after") + QString(19, QLatin1Char(' '))
    + QStringLiteral("seconds");
// Where Text3 sits: the caption up to the blanks, and the blanks it covers.
inline const QString kCheck2BeforeGap = QStringLiteral("Hide controls and window edges after");
inline constexpr int kCheck2GapBlanks = 19;
} // namespace captions

} // namespace tessa
