#pragma once

#include <QImage>
#include <QSize>

namespace tessa {

// The size in device pixels at which a picture view of `view` pixels has its pictures drawn,
// `visible` being the part of the view that lies on the screen and `screen` the screen's size.
// Nothing is drawn for a view that cannot be seen. A view that fits on the screen is drawn at
// its own size, also while partly off it (rows of windows run on below the screen's edge, and
// their pictures stay sharp). A larger view is drawn at its own proportions, scaled down until
// the drawing fits into the visible part: whatever size the window is given, a picture never
// costs more than one the size of the screen.
QSize pictureTargetSize(QSize view, QSize visible, QSize screen);

// A rotation in degrees (any value; the engine reports the clockwise turn that shows a video
// upright) as 0, 90, 180 or 270, rounded to the nearest quarter turn.
int quarterTurnDegrees(double degrees);

// The size of a picture of `size` once turned by `degrees` (0, 90, 180 or 270).
QSize turnedSize(QSize size, int degrees);

// Writes `source` turned clockwise by `degrees` (0, 90, 180 or 270) into `target`, which must
// have the turned size and the same 32-bit format. Neither image is reallocated.
void turnPicture(const QImage &source, QImage &target, int degrees);

} // namespace tessa
