/*
 * Compares, validates and matches file names held as UTF-8 bytes or as QString. decode and fold
 * turn a name into case-folded code points for naturalCompare, which also reads runs of ASCII
 * digits by value. isValidUtf8 checks the strict form, which HasUnsafeNameBytes depends on before
 * it looks for C1 controls and replacement characters. matchesWildcard works on case-folded UCS-4
 * text, so "?" always stands for one whole code point.
 */
#include "nametext.h"

#include <QChar>
#include <QList>

#include <cstring>

namespace tessa {

namespace {

// Decodes one code point of valid UTF-8 at p (p < end); advances p.
char32_t decode(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    // The lead's range gives the number of continuation bytes, and the mask keeps its payload
    // bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 more. The loop also stops at end, so a cut-off
    // sequence yields a partial value.
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    char32_t cp = lead & (0x3F >> more);
    while (more-- > 0 && p < end)
        cp = (cp << 6) | (*p++ & 0x3F);
    return cp;
}

char32_t fold(char32_t cp)
{
    // ASCII letters fold directly; every other code point goes through Qt's Unicode case folding.
    if (cp < 0x80)
        return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return QChar::toCaseFolded(cp);
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        char32_t cp;
        // Leads 0xC0 and 0xC1 can only start overlong two-byte forms, so the range begins at 0xC2;
        // stray continuation bytes and leads above 0xF4 fall to the last branch.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // end - p counts the lead as well, so all `more` continuation bytes must still follow it;
        // a three-byte lead in the second-last byte fails here.
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode.
        if ((more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF)
            || cp > 0x10FFFF)
            return false;
        p += more + 1;
    }
    return true;
}

int codePointCount(QByteArrayView utf8)
{
    int count = 0;
    // Each byte not of the form 10xxxxxx starts a code point, so "é" (C3 A9) counts once.
    for (char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

int codePointCount(const QString &text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair counts as one code point; a lone surrogate still counts as one.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

int naturalCompare(QByteArrayView a, QByteArrayView b)
{
    const auto *p = reinterpret_cast<const unsigned char *>(a.data());
    const auto *pEnd = p + a.size();
    const auto *q = reinterpret_cast<const unsigned char *>(b.data());
    const auto *qEnd = q + b.size();
    while (p < pEnd && q < qEnd) {
        // "clip2" against "clip10": the letters fold equal, then the run "2" (length 1) is shorter
        // than "10" (length 2), so the result is -1.
        if (isDigit(*p) && isDigit(*q)) {
            // Compare the runs by value: leading zeros aside, a longer run is larger.
            while (p < pEnd && *p == '0')
                ++p;
            while (q < qEnd && *q == '0')
                ++q;
            const auto *ps = p;
            const auto *qs = q;
            while (p < pEnd && isDigit(*p))
                ++p;
            while (q < qEnd && isDigit(*q))
                ++q;
            const auto pLen = p - ps;
            const auto qLen = q - qs;
            if (pLen != qLen)
                return pLen < qLen ? -1 : 1;
            if (const int c = std::memcmp(ps, qs, static_cast<size_t>(pLen)); c != 0)
                return c < 0 ? -1 : 1;
            // Both pointers are now past their runs. "a0" and "a00" both strip to empty runs of
            // length 0 and carry on.
            continue;
        }
        const char32_t x = fold(decode(p, pEnd));
        const char32_t y = fold(decode(q, qEnd));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one name runs out first it is the smaller, e.g. "clip" before "clip1".
    if (p < pEnd || q < qEnd)
        return p < pEnd ? 1 : -1;
    // Equal but for case or leading zeros: the exact bytes decide, so the order is total.
    const int c = std::memcmp(a.data(), b.data(), static_cast<size_t>(std::min(a.size(), b.size())));
    // "File" against "file" gives -1 ('F' 0x46 before 'f' 0x66); "a01" against "a1" gives -1
    // because '0' sorts before '1'.
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool HasUnsafeNameChars(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (c < 32 || (c >= 127 && c <= 159) || c == u'?' || c == 0xFFFD)
            return true;
        // A well-formed pair is stepped over as one character; a high half without its low half,
        // or a low half on its own, returns true.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= name.size() || !name.at(i + 1).isLowSurrogate())
                return true;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return true;
        }
    }
    return false;
}

bool HasUnsafeNameBytes(QByteArrayView name)
{
    const auto *p = reinterpret_cast<const unsigned char *>(name.data());
    const auto *end = p + name.size();
    bool ascii = true;
    for (; p < end; ++p) {
        const unsigned char c = *p;
        // This pass catches ASCII controls, DEL and "?" byte by byte, before any decoding.
        if (c < 32 || c == 127 || c == '?')
            return true;
        if (c >= 0x80)
            ascii = false;
    }
    // Pure ASCII cannot hold invalid UTF-8, C1 controls or a replacement character.
    if (ascii)
        return false;
    if (!isValidUtf8(name))
        return true;
    // C1 controls, U+0080 to U+009F, are C2 80 to C2 9F in UTF-8. A replacement character
    // (EF BF BD) stands for one that could not be represented, which counts as a "?".
    p = reinterpret_cast<const unsigned char *>(name.data());
    // Once the bytes are valid, 0xC2 and 0xEF can only be lead bytes, so this byte scan matches
    // whole characters only.
    for (; p + 1 < end; ++p) {
        if (*p == 0xC2 && p[1] >= 0x80 && p[1] <= 0x9F)
            return true;
        if (*p == 0xEF && p + 2 < end && p[1] == 0xBF && p[2] == 0xBD)
            return true;
    }
    return false;
}

bool matchesWildcard(const QString &name, const QString &pattern)
{
    if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*"))
        return true;
    const QList<uint> text = name.toCaseFolded().toUcs4();
    const QList<uint> glob = pattern.toCaseFolded().toUcs4();
    // Greedy match with one backtrack point: the last "*" seen.
    qsizetype t = 0, g = 0, starG = -1, starT = 0;
    while (t < text.size()) {
        if (g < glob.size() && (glob[g] == '?' || (glob[g] != '*' && glob[g] == text[t]))) {
            ++t;
            ++g;
        } else if (g < glob.size() && glob[g] == '*') {
            starG = g++;
            starT = t;
        } else if (starG >= 0) {
            g = starG + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "abc*" matches "abc".
    while (g < glob.size() && glob[g] == '*')
        ++g;
    return g == glob.size();
}

} // namespace tessa
