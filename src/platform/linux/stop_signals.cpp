#include "platform/stop_signals.hpp"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <thread>

#include "runtime/invariant.hpp"

namespace platform {
namespace {

// Counts the stop signals; written only by the handler, read by the watcher.
int stop_events = -1;

// Runs on whichever thread the kernel picked, between any two instructions
// of it: an eventfd write is all it may safely do.
void note_stop_signal(int) {
  const int saved = errno;
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(stop_events, &one, sizeof one);
  errno = saved;
}

void handle(int signal, bool keep_inherited_ignore) {
  struct sigaction current {};
  if (keep_inherited_ignore && ::sigaction(signal, nullptr, &current) == 0 &&
      current.sa_handler == SIG_IGN)
    return;
  struct sigaction action {};
  action.sa_handler = &note_stop_signal;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

void install_stop_signals() {
  stop_events = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stop_events < 0) runtime::fatal("Could not prepare the stop signals.");
  handle(SIGTERM, false);
  handle(SIGINT, true);
  handle(SIGHUP, true);
  ::signal(SIGXFSZ, SIG_IGN);
}

void call_on_stop_signal(std::function<void()> stop) {
  std::thread([stop = std::move(stop)] {
    // The handler never runs here, so this thread only ever waits.
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
    pollfd wait{stop_events, POLLIN, 0};
    while (::poll(&wait, 1, -1) < 0 && errno == EINTR) {
    }
    stop();
  }).detach();
}

}  // namespace platform
