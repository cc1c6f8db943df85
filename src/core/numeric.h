#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

namespace tessa {

// Numeric text: optional blanks, optional sign, digits with an optional "." (whatever the
// locale), an optional exponent, optional blanks. Empty or blank text is not numeric, nor is
// a value too large for a double.
bool isNumeric(QStringView text);

// Conversions that fail raise a Failure ("Type mismatch" for text that is not a number,
// "Overflow" for a value out of the target's range); they never fall back to a default.
double toDouble(QStringView text);
std::int32_t toInt32(QStringView text); // rounded half to even
std::int16_t toInt16(QStringView text); // rounded half to even
std::int32_t toInt32(double value);     // rounded half to even; Overflow out of range
// "True"/"False" (any case) or numeric text (non-zero is true).
bool toBoolean(QStringView text);
// A check-box state: 0 or 1 (numeric text); anything else fails.
int toCheckState(QStringView text);

// The number at the start of the text, as far as it forms one; 0 when there is none.
double leadingNumber(QStringView text);

// Rounds to the nearest whole number, halves to the even one (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value);

} // namespace tessa
