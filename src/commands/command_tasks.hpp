#pragma once
// The tasks of asynchronous commands, and the blocking work they hand off.
//
// An asynchronous body runs as a task; work that blocks (HTTP, hashing a
// whole installation, decoding an image, scanning saves) goes to the
// blocking pool through run_blocking, which waits for it:
//
//   auto reply = commands::run_blocking<json::Value>(
//       [action, data, token] { return send_hub_action(action, data, token); },
//       "The community connection was interrupted.");
//
// The work owns copies of its inputs and never holds the Core lock on its
// own account. When it ends without a result (it threw), the command fails
// with the interruption text; the work's own failure texts pass unchanged.
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/result.hpp"

namespace commands {

// Starts a detached task; nobody waits for it, so it answers for itself
// whatever it throws (what escapes it is dropped). Throws when the task
// could not be queued, and then it never runs.
void spawn_command_task(std::function<void()> task);

// Runs one job on the blocking pool.
void spawn_blocking_job(std::function<void()> job);

template <class R>
Result<R> run_blocking(std::function<Result<R>()> work, std::string_view interruption_text) {
  auto promise = std::make_shared<std::promise<Result<R>>>();
  auto future = promise->get_future();
  spawn_blocking_job([promise, work = std::move(work)]() mutable {
    try {
      promise->set_value(work());
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  try {
    return future.get();
  } catch (...) {
    return fail(std::string(interruption_text));
  }
}

}  // namespace commands
