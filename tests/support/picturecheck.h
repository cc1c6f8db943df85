#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cmath>

namespace tessa::testing {

// The test clip of four coloured quarters (tests/data/make-clips): upright it reads
// "red green blue white" from its top left, row by row, and it is 16:9.
inline QString colourName(const QColor &c)
{
    const auto near = [](int value, int target) { return std::abs(value - target) < 70; };
    const struct
    {
        const char *name;
        int r, g, b;
    } known[] = {{"red", 255, 0, 0},   {"green", 0, 255, 0},     {"blue", 0, 0, 255},
                 {"white", 255, 255, 255}, {"black", 0, 0, 0}};
    for (const auto &k : known) {
        if (near(c.red(), k.r) && near(c.green(), k.g) && near(c.blue(), k.b))
            return QString::fromLatin1(k.name);
    }
    return c.name();
}

// Where a picture of the given proportions (width / height) lies in `frame` when fitted in
// whole and centred.
inline QRect fittedPicture(QSize frame, double aspect)
{
    QSize size(frame.width(), int(std::lround(frame.width() / aspect)));
    if (size.height() > frame.height())
        size = QSize(int(std::lround(frame.height() * aspect)), frame.height());
    return QRect(QPoint((frame.width() - size.width()) / 2, (frame.height() - size.height()) / 2), size);
}

// The colours at the middles of the four quarters of `picture` in `frame`, row by row.
inline QString quarterColours(const QImage &frame, const QRect &picture)
{
    QStringList names;
    for (double y : {0.25, 0.75}) {
        for (double x : {0.25, 0.75}) {
            const QPoint at(picture.left() + int(picture.width() * x), picture.top() + int(picture.height() * y));
            names.append(colourName(frame.pixelColor(at)));
        }
    }
    return names.join(QLatin1Char(' '));
}

} // namespace tessa::testing
