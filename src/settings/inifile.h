#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tessa::ini {

// Text <-> one INI field. Backslash escapes keep every character on one line and make any text
// round-trip: \\ \r \n \t, \xHH for control characters (C0, DEL and C1), \uHHHH for a lone
// surrogate; blanks at either end are escaped so that readers may trim. A key also escapes
// "=", and a leading "[", ";" or "#" (which would start a section or a comment).
QString escapeValue(const QString &text);
QString escapeKey(const QString &text);
QString unescape(QStringView text);

// An INI file kept line by line, so that changing one value leaves every other line (other
// sections, comments, lines that do not parse) exactly as it was.
class Document
{
public:
    explicit Document(const QByteArray &content = QByteArray());

    // The first entry of `key` under the first [section] of that name; keys before any section
    // header belong to the section "".
    std::optional<QString> value(const QString &section, const QString &key) const;
    // Replaces that entry, or adds it at the end of the section, or adds the section at the end.
    void setValue(const QString &section, const QString &key, const QString &value);

    QByteArray toBytes() const;

private:
    enum class Kind { Other, Section, Entry };
    struct Line
    {
        QByteArray raw; // as read (without the line feed), or as we wrote it
        Kind kind = Kind::Other;
        QString section; // the section this line belongs to, or the header's name
        QString key;
        QString value;
    };
    static Line parse(const QByteArray &raw, const QString &currentSection);
    static QByteArray entryLine(const QString &key, const QString &value);

    QList<Line> m_lines;
};

} // namespace tessa::ini
