#pragma once
// The maintenance ticker: once a second it runs, under one Core lock, the
// steps the subsystems register for it (the data preparations whose
// extractor ended are settled, then the play time of tracked games), then
// the steps that take the store and lock it around their own short steps
// (the notifications' refresh). Each subsystem registers its step from its
// own file, as it registers a command:
//
//   const commands::TickStepRegistration settle{commands::TICK_SETTLE_PREPARATIONS,
//       [](runtime::Core& core, const platform::Clock& clock, const platform::Clock& play) {
//         ... }};
//   const commands::TickStoreStepRegistration refresh{
//       [](runtime::Store<runtime::Core>& store, std::uint64_t now) { ... }};
#include <chrono>
#include <cstdint>
#include <functional>

#include "core/core.hpp"
#include "platform/clock.hpp"
#include "runtime/result.hpp"
#include "runtime/store.hpp"

namespace commands {

inline constexpr std::chrono::seconds MAINTENANCE_TICK{1};

inline constexpr int TICK_SETTLE_PREPARATIONS = 100;
inline constexpr int TICK_ACCOUNT_TRACKED_GAMES = 200;

// `clock` is the wall and monotonic clock, `play` the tracked games' clock.
using TickStep =
    std::function<void(runtime::Core&, const platform::Clock& clock, const platform::Clock& play)>;
// `now` is the wall clock in milliseconds.
using TickStoreStep = std::function<void(runtime::Store<runtime::Core>&, std::uint64_t now)>;

struct TickStepRegistration {
  TickStepRegistration(int order, TickStep step);
};
// Run in registration order, after every step under the lock.
struct TickStoreStepRegistration {
  explicit TickStoreStepRegistration(TickStoreStep step);
};

// One tick's work: the steps under the lock in ascending order (registration
// order among equals), then the store's steps. "Library busy." when the store
// is poisoned.
Status run_maintenance_pass(runtime::Store<runtime::Core>& store, const platform::Clock& clock,
                            const platform::Clock& play);

// The thread body: sleeps a tick, then runs a pass; ends when the Core lock
// is poisoned or the Core is gone.
void run_maintenance_ticker(runtime::WeakStore<runtime::Core> store);

}  // namespace commands
