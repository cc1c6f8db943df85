#pragma once

namespace tessa {

// The play states a player reports, numbered like the classic media-player control.
enum PlayState : int {
    PlayStateEmpty = 0,
    PlayStateStopped = 1,
    PlayStatePaused = 2,
    PlayStatePlaying = 3,
    PlayStateMediaEnded = 8,
    PlayStateTransitioning = 9,
    PlayStateReady = 10,
};

} // namespace tessa
