/*
 * Builds the reply that brings a page up to date, either as the whole state or as the steps from a
 * state kept earlier. state_update finds the held state by run and version, answers at once if it
 * is still the newest, and otherwise takes the Core's parts under the store's lock and writes the
 * document after releasing it. The state just written goes into SentStates, so a later request
 * that names its version can be answered with steps.
 */
#include "app/state_update.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <utility>

#include "app/state_changes.hpp"
#include "json/codec.hpp"
#include "json/text_writer.hpp"
#include "runtime/state_version.hpp"

namespace app {

namespace {

std::string new_run() {
  std::random_device device;
  const auto ticks = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  // The shift binds tighter than ^, so one draw fills the high half and the other the low half
  // before the clock ticks are mixed in.
  const std::uint64_t value = (std::uint64_t(device()) << 32 ^ device()) ^ ticks;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Leaves the object open right after the key "since": the caller must write that value first, then
// "changes" or "state", and close the object.
void write_head(json::TextWriter& w, std::uint64_t version) {
  w.begin_object();
  w.key("run");
  w.string(state_run());
  w.key("version");
  w.integer(version);
  w.key("since");
}

runtime::ReplyText reply_of(std::string text, std::uint64_t version) {
  runtime::ReplyText reply(std::move(text));
  reply.version = version;
  return reply;
}

// Nothing has moved since the state the page holds.
Result<runtime::ReplyText> unchanged(std::uint64_t version) {
  std::string text;
  json::TextWriter w(text, json::Form::compact);
  write_head(w, version);
  w.integer(version);
  w.key("changes");
  w.begin_array();
  w.end_array();
  w.end_object();
  TRY(w.status());
  return reply_of(std::move(text), version);
}

}  // namespace

const std::string& state_run() {
  static const std::string run = new_run();
  return run;
}

std::shared_ptr<const PageState> SentStates::find(std::uint64_t version) const {
  std::lock_guard lock(mutex_);
  for (const auto& state : kept_)
    if (state->version == version) return state;
  return nullptr;
}

void SentStates::keep(std::shared_ptr<const PageState> state) {
  std::lock_guard lock(mutex_);
  const auto same = std::ranges::find_if(
      kept_, [&](const auto& kept) { return kept->version == state->version; });
  if (same != kept_.end()) {
    if ((*same)->document.releases != state->document.releases) {
      // Readers may already share the kept state, so a copy is altered and swapped in; whoever
      // holds the old one keeps it unchanged.
      auto knows_none = std::make_shared<PageState>(*state);
      knows_none->document.releases = nullptr;
      *same = std::move(knows_none);
    }
    return;
  }
  // Evicts the longest kept state: with eight held, a ninth pushes out the front one.
  if (kept_.size() == KEPT) kept_.erase(kept_.begin());
  kept_.push_back(std::move(state));
}

SentStates& sent_states() {
  static SentStates states;
  return states;
}

Result<runtime::ReplyText> state_update(runtime::Store<runtime::Core>& store,
                                        bool include_releases,
                                        const std::optional<StateHolding>& holds,
                                        const platform::Clock& clock, SentStates& sent) {
  std::shared_ptr<const PageState> held;
  if (holds && holds->run == state_run()) held = sent.find(holds->version);
  // A state of the version that is still the newest shows all there is,
  // the release map aside when the page holds none the Core knows.
  if (held && (held->document.releases || !include_releases) &&
      held->version == runtime::state_version())
    return unchanged(held->version);

  CoreParts parts;
  std::uint64_t version = 0;
  {
    auto core = TRY(store.lock());
    // Read under the lock: every change of the parts taken is in it, and
    // any later one takes a newer version.
    version = runtime::state_version();
    parts = take_core_parts(*core, true, clock.monotonic_now());
  }
  // Outside the lock, as the whole state is written.
  if (!include_releases) parts.releases = held ? held->document.releases : nullptr;
  auto state = std::make_shared<const PageState>(page_state_of(parts, version, held.get()));
  std::string text;
  json::TextWriter w(text, json::Form::compact);
  write_head(w, version);
  if (held) {
    w.integer(held->version);
    w.key("changes");
    w.begin_array();
    write_state_changes(w, held->document, state->document);
    w.end_array();
  } else {
    w.null();
    w.key("state");
    json::write_member(w, state->document);
  }
  w.end_object();
  TRY(w.status());
  // Kept only once the text is known to be good, so a failed write leaves no state behind that no
  // page received.
  sent.keep(std::move(state));
  return reply_of(std::move(text), version);
}

}  // namespace app
