#pragma once

#include <QString>

namespace tessa {

// The play options as the player windows and the start button read them: live, at the moment
// of each event, never copied. Text options are returned raw, as typed; converting them is the
// reader's business (and a failed conversion is the reader's error report).
class PlayOptionsSource
{
public:
    virtual ~PlayOptionsSource() = default;

    virtual bool loopVideos() const = 0;          // Check1
    virtual bool hideChrome() const = 0;          // Check2
    virtual QString hideChromeSeconds() const = 0; // Text3
    virtual bool randomStart() const = 0;         // Check3
    virtual bool limitPlayLength() const = 0;     // Check4
    virtual QString playLengthSeconds() const = 0; // Text5
    virtual bool muteAudio() const = 0;           // Check5
    virtual bool playAllVideos() const = 0;       // Option1
    virtual bool playOnlyCount() const = 0;       // Option2
    virtual QString simultaneousCount() const = 0; // Text4
    virtual bool playRandomly() const = 0;        // Option3
    virtual bool playInOrder() const = 0;         // Option4
    virtual QString playerHeight() const = 0;     // Text1, twips
    virtual QString playerWidth() const = 0;      // Text2, twips
};

// Plain values, for tests and tools.
struct PlayOptionValues final : PlayOptionsSource
{
    bool loop = false, hide = false, randomStartOn = false, limitLength = false, mute = false;
    bool all = true, onlyCount = false, randomly = true, inOrder = false;
    QString hideSeconds = QStringLiteral("10"), lengthSeconds = QStringLiteral("10");
    QString count = QStringLiteral("4"), height = QStringLiteral("5865"), width = QStringLiteral("6705");

    bool loopVideos() const override { return loop; }
    bool hideChrome() const override { return hide; }
    QString hideChromeSeconds() const override { return hideSeconds; }
    bool randomStart() const override { return randomStartOn; }
    bool limitPlayLength() const override { return limitLength; }
    QString playLengthSeconds() const override { return lengthSeconds; }
    bool muteAudio() const override { return mute; }
    bool playAllVideos() const override { return all; }
    bool playOnlyCount() const override { return onlyCount; }
    QString simultaneousCount() const override { return count; }
    bool playRandomly() const override { return randomly; }
    bool playInOrder() const override { return inOrder; }
    QString playerHeight() const override { return height; }
    QString playerWidth() const override { return width; }
};

} // namespace tessa
