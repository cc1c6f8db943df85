#pragma once

#include "fakemessageboxes.h"
#include "fakescreen.h"
#include "fakevideoplayer.h"
#include "form2.h"
#include "mediasequencer.h"
#include "playbackcontroller.h"
#include "playlistsource.h"
#include "playoptions.h"
#include "windowframe.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tessa::testing {

// The main window as the playback code sees it: options, PlayList, NextPlayVideo, the start
// button and the busy pointer, with fake players, message boxes and screen.
struct PlaybackRig
{
    PlaybackRig()
    {
        FrameExtents::instance().forget();
        options.all = false;
        options.onlyCount = true;
        options.randomly = false;
        options.inOrder = true;
        options.count = QStringLiteral("2");
        // The button stands for the main window: shown and framed before any start, as there.
        button.show();
        controller.setPlayListPending([this] { return pending; });
    }

    void press() { controller.PushButton2_Click(); }

    // Waits until every fake player's queued events have been handled, handlers included.
    [[nodiscard]] bool settle() { return QTest::qWaitFor([this] { return players.idle(); }, 10000); }

    Form2 *window(int i) const { return controller.windows().value(i); }
    FakeVideoPlayer &player(int i) const { return static_cast<FakeVideoPlayer &>(window(i)->player()); }
    QStringList captions() const
    {
        QStringList all;
        for (Form2 *form : controller.windows())
            all.append(form->windowTitle());
        return all;
    }
    QStringList urls() const
    {
        QStringList all;
        for (Form2 *form : controller.windows())
            all.append(form->player().url());
        return all;
    }

    FakeMessageBoxes boxes;
    FakeScreen screen{1920 * 15, 1080 * 15};
    PlayOptionValues options;
    FixedPlayList playList{{QStringLiteral("/v/A.mp4"), QStringLiteral("/v/B.avi"), QStringLiteral("/v/C.wmv")}};
    std::int32_t nextPlayVideo = 0;
    bool pending = false; // a rebuild of the PlayList runs or waits
    int busyBegun = 0;
    int busyEnded = 0;
    QPushButton button{QStringLiteral("Start Playing")};
    FakeVideoPlayerFactory players;
    PlaybackController controller{&button,
                                  options,
                                  playList,
                                  nextPlayVideo,
                                  {[this] { ++busyBegun; }, [this] { ++busyEnded; }},
                                  players.factory()};
};

inline QString reportLocationLine(const QString &reportText)
{
    return reportText.section(QStringLiteral("\r\n"), 1).section(QLatin1Char('\r'), 0, 0);
}

} // namespace tessa::testing
