#pragma once

#include <QByteArray>
#include <QSize>

namespace tessa {

// How each player decodes, chosen from what it shows and what the machine has.
namespace decodechoice {

// Whether a video of `video` pixels, fitted into a view of `view` pixels (aspect kept), is drawn
// at half its size or less in both directions. Such a picture may be decoded without the
// in-loop deblocking filter: the scaling down smooths the block edges that the filter would.
// False when either size is unknown (empty).
bool drawnAtHalfOrLess(QSize video, QSize view);

// Whether such a picture is drawn smaller than the video in both directions (scaled down).
bool drawnSmaller(QSize video, QSize view);

// How the software renderer scales and converts a picture (the engine's zimg options).
struct Scaling
{
    const char *scaler;
    const char *dither;
    const char *threads;
};

// A picture scaled down is drawn with a bilinear filter (zimg widens it by the scale, so fine
// detail averages out instead of aliasing), without dithering, on the render thread alone: many
// small windows each handing their few rows to helper threads cost more in waking them than the
// rows do. A picture at or above the video's size keeps the engine's sharper defaults.
Scaling scalingFor(bool smaller);

// The copy-back GPU decoder to try ("nvdec-copy", "vaapi-copy"), or "no" for software alone,
// from the devices the machine has: NVIDIA's driver device (/dev/nvidiactl) and a DRM render
// node (/dev/dri/renderD*). NVIDIA's own decoder comes first, as its machines have a render
// node too but seldom a VA-API driver for it. Without either device nothing is probed at all.
QByteArray hardwareDecoder(bool nvidiaDevice, bool renderNode);

// The devices that hardwareDecoder() takes, as this machine has them.
bool hasNvidiaDevice();
bool hasRenderNode();

} // namespace decodechoice
} // namespace tessa
