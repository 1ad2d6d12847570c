#pragma once
// Work that runs on a thread of its own, which nobody joins: the launcher
// ends with _Exit, and the work records its own outcome.
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

namespace runtime {

// Starts the body on such a thread; false when no thread could be started
// (the body then never runs).
using StartThread = std::function<bool(std::function<void()>)>;

inline bool start_detached(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace runtime
