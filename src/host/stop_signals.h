// The stop signals, SIGTERM, SIGINT and SIGHUP: a run ends promptly on
// them, as `kill`, `timeout`, Ctrl+C in a terminal or the end of a session
// expect, with the status of a program killed by the signal.  The handler
// only notes the signal; the front ends end the run at their next look at
// the host (an interrupt window, a pump of the window's events, the end of
// a wait), and machine_main then lets the process die of the signal.
//
// Host calls that can block on an output for good (opening a FIFO that no
// one reads, writing to a pipe that is not read, waiting for the printer's
// command to end) are made inside a StopEndsWaits scope: a stop signal
// then makes them fail with EINTR, so that the run still ends.
#pragma once

namespace host {

// Installs the handlers.  A signal the process started with ignored (as
// nohup ignores SIGHUP, or a shell SIGINT for a background job) stays
// ignored.  A second stop signal after the first ends the process at once,
// whatever it is doing or blocked in.
void catch_stop_signals();
// Puts back the actions in place before catch_stop_signals and forgets a
// noted signal.
void release_stop_signals();
// The stop signal noted since catch_stop_signals, or 0.
int stop_signal();
// Ends the process as killed by sig: its default action, raised again.
// Returns only when the signal did not end the process.
void die_of_signal(int sig);

// Marks host calls that may block on an output, made by the thread that
// called catch_stop_signals.  While a scope is open and a stop signal is
// noted (before the scope or in it), that thread is woken by SIGALRM at
// once and then every STOP_WAKE_INTERVAL_MS: the blocking call it is in,
// or enters after it looked at stop_signal(), fails with EINTR.  Code in
// the scope takes EINTR after a stop signal as the end of its output.
// Scopes nest.
inline constexpr int STOP_WAKE_INTERVAL_MS = 100;
class StopEndsWaits {
  public:
    StopEndsWaits();
    ~StopEndsWaits();
    StopEndsWaits(const StopEndsWaits&) = delete;
    StopEndsWaits& operator=(const StopEndsWaits&) = delete;
};

// Marks the time a modal box of SDL's is up.  On X11 and Wayland SDL shows
// the box from a child process and waits for it; a stop signal meanwhile
// also ends that child, so that the box goes away and the wait returns.
class ModalBoxWait {
  public:
    ModalBoxWait();
    ~ModalBoxWait();
    ModalBoxWait(const ModalBoxWait&) = delete;
    ModalBoxWait& operator=(const ModalBoxWait&) = delete;
};

} // namespace host
