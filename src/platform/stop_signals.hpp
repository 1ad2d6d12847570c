#pragma once
// Stop requests from outside the launcher: SIGTERM (the session ending, a
// service manager, `kill`), SIGINT (Ctrl+C in a terminal) and SIGHUP (the
// terminal gone). Their default action ends the process wherever it stands,
// in the middle of a save and without the exit work; here each only wakes
// one stop call instead, whichever thread the kernel hands the signal to.
#include <functional>

namespace platform {

// Sets the process's dispositions; call it first thing in main, before any
// thread is started, and only once.
// - SIGTERM, SIGINT and SIGHUP get a handler that only notes the signal. A
//   SIGINT or SIGHUP that the launcher's starter had set to be ignored
//   (nohup, a background job) stays ignored.
// - SIGXFSZ is ignored, so a write past the file-size limit fails with
//   EFBIG and its writer reports it, instead of the process ending.
void install_stop_signals();

// Calls `stop` once, on a thread of its own, as soon as a stop signal has
// arrived (one that came before this call included). Signals after the
// first change nothing: the stop that is under way is never cut short.
void call_on_stop_signal(std::function<void()> stop);

}  // namespace platform
