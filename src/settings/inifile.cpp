/*
 * Reads and writes INI text with escaping that round-trips any string. Document splits the bytes
 * into Lines, each keeping its raw bytes beside the parsed kind, section, key and value. value
 * reads and setValue rewrites only the raw bytes of the entry it changes or inserts, so toBytes
 * reproduces every other line byte for byte.
 */
#include "inifile.h"

namespace tessa::ini {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Uppercase hex padded to `digits`: "=" (0x3D) becomes "\x3D".
void appendHex(QString &out, char kind, unsigned value, int digits)
{
    out += QLatin1Char('\\');
    out += QLatin1Char(kind);
    out += QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QString escape(const QString &text, bool isKey)
{
    QString out;
    out.reserve(text.size() + 8);
    const qsizetype n = text.size();
    // Blanks at either end are escaped so that readers can trim what a person types around "=".
    qsizetype firstKept = 0;
    // "  a b " becomes "\x20\x20a b\x20": only the end spaces are escaped, and tabs anywhere
    // become \t.
    while (firstKept < n && text[firstKept] == QLatin1Char(' '))
        ++firstKept;
    qsizetype lastKept = n;
    while (lastKept > firstKept && text[lastKept - 1] == QLatin1Char(' '))
        --lastKept;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == ' ' && (i < firstKept || i >= lastKept)) {
            appendHex(out, 'x', u, 2);
        } else if (u == '\\') {
            out += QStringLiteral("\\\\");
        } else if (u == '\n') {
            out += QStringLiteral("\\n");
        } else if (u == '\r') {
            out += QStringLiteral("\\r");
        } else if (u == '\t') {
            out += QStringLiteral("\\t");
        } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            appendHex(out, 'x', u, 2);
        } else if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate()) {
            appendHex(out, 'u', u, 4); // UTF-8 cannot carry a lone half of a pair
        } else if (i == 0 && u == 0xFEFF) {
            appendHex(out, 'u', u, 4); // would read as a byte-order mark
        } else if (isKey && (u == '=' || (i == 0 && (u == '[' || u == ';' || u == '#')))) {
            appendHex(out, 'x', u, 2);
        } else {
            out += c;
        }
    }
    return out;
}

// Returns -1 unless every character is a hex digit and the whole text parses, so the caller treats
// anything else as no escape.
int hexValue(QStringView digits)
{
    bool ok = false;
    const int value = digits.toString().toInt(&ok, 16);
    for (QChar d : digits) {
        if (!d.isDigit() && !(d.toLower() >= QLatin1Char('a') && d.toLower() <= QLatin1Char('f')))
            return -1;
    }
    return ok ? value : -1;
}

QStringView trimmedBlanks(QStringView text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString escapeValue(const QString &text)
{
    return escape(text, false);
}

QString escapeKey(const QString &text)
{
    return escape(text, true);
}

QString unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A backslash that ends the text is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 >= n) {
            out += c;
            continue;
        }
        const QChar kind = text[i + 1];
        if (kind == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            ++i;
        } else if (kind == QLatin1Char('n')) {
            out += QLatin1Char('\n');
            ++i;
        } else if (kind == QLatin1Char('r')) {
            out += QLatin1Char('\r');
            ++i;
        } else if (kind == QLatin1Char('t')) {
            out += QLatin1Char('\t');
            ++i;
        } else if ((kind == QLatin1Char('x') || kind == QLatin1Char('u'))) {
            const int digits = kind == QLatin1Char('x') ? 2 : 4;
            // "\x4" at the end has too few characters, so the value is -1 and the backslash, "x"
            // and "4" are all copied as typed.
            const int value = i + 2 + digits <= n ? hexValue(text.mid(i + 2, digits)) : -1;
            if (value < 0) {
                out += c; // not an escape we write: keep the backslash as typed
                continue;
            }
            out += QChar(char16_t(value));
            i += 1 + digits;
        } else {
            out += c;
        }
    }
    return out;
}

Document::Document(const QByteArray &content)
{
    if (content.isEmpty())
        return;
    QList<QByteArray> raws = content.split('\n');
    // "a=1\n" splits into "a=1" and "", which leaves one line; an empty content never gets here,
    // so it has no lines.
    if (raws.size() > 1 && raws.last().isEmpty())
        raws.removeLast(); // the final line feed ends the last line, it does not start another
    QString section;
    for (qsizetype i = 0; i < raws.size(); ++i) {
        QByteArray raw = raws[i];
        // The byte-order mark is skipped only for parsing; raw keeps it, so toBytes writes it
        // back.
        Line line = parse(i == 0 && raw.startsWith("\xEF\xBB\xBF") ? raw.mid(3) : raw, section);
        line.raw = raw;
        if (line.kind == Kind::Section)
            section = line.section;
        m_lines.append(std::move(line));
    }
}

Document::Line Document::parse(const QByteArray &raw, const QString &currentSection)
{
    Line line;
    line.section = currentSection;
    QByteArray bytes = raw;
    // The carriage return is dropped only for parsing; raw keeps it, so a CRLF file keeps its
    // endings on every line not rewritten.
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    const QString text = QString::fromUtf8(bytes);
    const QStringView trimmed = trimmedBlanks(text);
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
        return line;
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
        line.kind = Kind::Section;
        line.section = unescape(trimmed.mid(1, trimmed.size() - 2));
        return line;
    }
    // The first "=" separates key from value; a key written by escapeKey holds "=" as \x3D, so it
    // parses back whole. A result of -1 (no "=") or 0 (line starting with "=") leaves the line as
    // Other.
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return line;
    line.kind = Kind::Entry;
    line.key = unescape(trimmedBlanks(QStringView(text).left(equals)));
    line.value = unescape(trimmedBlanks(QStringView(text).mid(equals + 1)));
    // Blanks before "=" trim to an empty key, which is not an entry.
    if (line.key.isEmpty())
        line.kind = Kind::Other;
    return line;
}

QByteArray Document::entryLine(const QString &key, const QString &value)
{
    return (escapeKey(key) + QLatin1Char('=') + escapeValue(value)).toUtf8();
}

std::optional<QString> Document::value(const QString &section, const QString &key) const
{
    // The first match wins; later duplicates are never read.
    for (const Line &line : m_lines) {
        if (line.kind == Kind::Entry && line.section == section && line.key == key)
            return line.value;
    }
    return std::nullopt;
}

void Document::setValue(const QString &section, const QString &key, const QString &value)
{
    for (Line &line : m_lines) {
        if (line.kind == Kind::Entry && line.section == section && line.key == key) {
            // The whole raw line is rewritten, so anything else that stood on it is replaced.
            line.raw = entryLine(key, value);
            line.value = value;
            return;
        }
    }
    Line entry;
    entry.raw = entryLine(key, value);
    entry.kind = Kind::Entry;
    entry.section = section;
    entry.key = key;
    entry.value = value;

    // After the last entry of the section's first block (or its header); the blank lines and
    // comments that follow stay between it and the next section.
    qsizetype insertAt = -1;
    // For "[a]", "x=1", "", "[b]" and a new key in "a": the header sets insertAt to 1, x=1 sets it
    // to 2, and "[b]" stops the loop, so the entry goes before the blank line.
    bool inSection = section.isEmpty(); // entries before any header belong to ""
    qsizetype i = 0;
    for (; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        if (line.kind == Kind::Section) {
            if (inSection && insertAt >= 0)
                break;
            inSection = line.section == section;
            if (inSection)
                insertAt = i + 1;
        } else if (inSection && line.kind == Kind::Entry) {
            insertAt = i + 1;
        }
    }
    // Section "" with no entries before the first header: the new entry goes at the very top.
    if (section.isEmpty() && insertAt < 0)
        insertAt = 0;
    if (insertAt >= 0) {
        m_lines.insert(insertAt, std::move(entry));
        return;
    }
    // Line{} has empty raw bytes, so it writes out as a blank line.
    if (!m_lines.isEmpty() && !m_lines.last().raw.trimmed().isEmpty())
        m_lines.append(Line{}); // a blank line before the new section, as people write them
    Line header;
    header.raw = (QLatin1Char('[') + escapeKey(section) + QLatin1Char(']')).toUtf8();
    header.kind = Kind::Section;
    header.section = section;
    m_lines.append(std::move(header));
    m_lines.append(std::move(entry));
}

QByteArray Document::toBytes() const
{
    QByteArray out;
    // Every line gets a line feed, so content without a final one gains it.
    for (const Line &line : m_lines) {
        out += line.raw;
        out += '\n';
    }
    return out;
}

} // namespace tessa::ini
