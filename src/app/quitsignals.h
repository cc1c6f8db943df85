#pragma once

class QWidget;

namespace tessa {

// SIGTERM, SIGHUP and SIGINT (a logout, `kill`, Ctrl+C in a terminal) would end the program on
// the spot, losing what is only stored on close. They are caught instead and end it as a close
// request does.
//
// catchQuitSignals() takes the signals over; call it early, so that none is lethal from then on.
// The signals are held until closeOnQuitSignal() names the window that they close, and are then
// acted on from the event loop, never from inside a signal handler.
void catchQuitSignals();
void closeOnQuitSignal(QWidget *window);

} // namespace tessa
