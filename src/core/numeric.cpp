/*
 * Converts text to numbers. A number is an optional sign followed by ASCII digits, an optional
 * fraction and an optional exponent, and only spaces or tabs may surround it. Bad text raises a
 * Type mismatch Failure. Integer conversions round halves to even and raise Overflow outside their
 * range. leadingNumber reads only the leading number and never raises.
 */
#include "numeric.h"

#include "errortrap.h"

#include <cmath>
#include <limits>

namespace tessa {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Length of the longest prefix of `text` (from `start`) that forms a number, or 0.
qsizetype numberPrefix(QStringView text, qsizetype start)
{
    qsizetype i = start;
    const qsizetype n = text.size();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    // Only ASCII digits count; digits of other scripts end the number.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    // Both "5." and ".5" are numbers; a sign or point without any digit is not.
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    // An exponent needs a digit: in "1e" only "1" is taken, so parseWhole then rejects the
    // trailing "e".
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        qsizetype expDigits = 0;
        while (j < n && text[j].unicode() >= '0' && text[j].unicode() <= '9') {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0)
            i = j;
    }
    return i - start;
}

bool parseWhole(QStringView text, double &value)
{
    qsizetype start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    const qsizetype length = numberPrefix(text, start);
    if (length == 0)
        return false;
    qsizetype end = start + length;
    while (end < text.size() && isBlank(text[end]))
        ++end;
    if (end != text.size())
        return false;
    bool ok = false;
    value = text.mid(start, length).toString().toDouble(&ok); // QString::toDouble is locale-free
    // Only finite values pass: "1e999" parses but fails here.
    return ok && std::isfinite(value);
}

} // namespace

bool isNumeric(QStringView text)
{
    double ignored = 0;
    return parseWhole(text, ignored);
}

double toDouble(QStringView text)
{
    double value = 0;
    if (parseWhole(text, value))
        return value;
    // A well-formed number that does not fit a double is an overflow, anything else a mismatch.
    qsizetype start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    // A prefix that covers all of the trimmed text marks a well-formed number, so "1e999" is an
    // Overflow and "12abc" a Type mismatch.
    if (numberPrefix(text, start) > 0 && text.trimmed().size() == numberPrefix(text, start))
        fail(failures::overflow());
    fail(failures::typeMismatch());
}

double roundHalfEven(double value)
{
    return std::nearbyint(value); // the default rounding mode rounds halves to even
}

std::int32_t toInt32(double value)
{
    // E.g. 2.5 gives 2 and 3.5 gives 4; NaN and infinities are reported as Overflow too.
    const double rounded = roundHalfEven(value);
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<std::int32_t>::min()
        || rounded > std::numeric_limits<std::int32_t>::max())
        fail(failures::overflow());
    return static_cast<std::int32_t>(rounded);
}

std::int32_t toInt32(QStringView text)
{
    return toInt32(toDouble(text));
}

std::int16_t toInt16(QStringView text)
{
    const double rounded = roundHalfEven(toDouble(text));
    if (rounded < std::numeric_limits<std::int16_t>::min() || rounded > std::numeric_limits<std::int16_t>::max())
        fail(failures::overflow());
    return static_cast<std::int16_t>(rounded);
}

bool toBoolean(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Text other than True or False must be numeric: "yes" is a Type mismatch, "0.0" is false and
    // "-2" is true.
    return toDouble(text) != 0.0;
}

int toCheckState(QStringView text)
{
    const std::int16_t value = toInt16(text);
    // "0.4" rounds to 0 and passes; "2" is an Invalid property value.
    if (value != 0 && value != 1)
        fail(failures::invalidPropertyValue());
    return value;
}

double leadingNumber(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    const qsizetype length = numberPrefix(text, start);
    if (length == 0)
        return 0;
    bool ok = false;
    const double value = text.mid(start, length).toString().toDouble(&ok);
    // Never raises: "12abc" gives 12, while "abc" and "1e999x" give 0.
    return ok && std::isfinite(value) ? value : 0;
}

} // namespace tessa
