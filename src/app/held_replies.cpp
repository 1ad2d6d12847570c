#include "app/held_replies.hpp"

#include <algorithm>
#include <utility>

#include "json/writer.hpp"

namespace app {

namespace {

// Enough for both polled commands with the arguments of a page and of a
// second page on the loopback host.
constexpr std::size_t MAX_HELD = 8;

std::string key_of(const platform::PageRequest& request) {
  std::string key = request.command;
  key.push_back('\n');
  if (request.args) key += json::write(*request.args, json::Form::compact).value_or("?");
  return key;
}

// `snapshot` with releases: a missing or null `includeReleases` counts as
// true. Anything else the command refuses, and a refusal is never held.
bool includes_releases(const platform::PageRequest& request) {
  if (!request.args || !request.args->is_object()) return true;
  const auto found = request.args->find("includeReleases");
  return found == request.args->end() || !found->is_boolean() || found->get<bool>();
}

bool is_full_state(const platform::PageRequest& request) {
  return request.command == "snapshot" && includes_releases(request);
}

bool is_lean_state(const platform::PageRequest& request) {
  return request.command == "snapshot" && !includes_releases(request);
}

// Whether `lean`, a state read without releases, is `full` but for its release map: the same
// text with `null` as the one value of the key "releases". The writer is canonical, so the two
// differ in that value alone exactly when all else the state shows is the same; inside a text a
// quote is escaped, so `"releases":` before the first difference is a key.
bool same_but_releases(std::string_view full, std::string_view lean) {
  constexpr std::string_view key = "\"releases\":";
  constexpr std::string_view none = "null";
  const auto at = static_cast<std::size_t>(
      std::mismatch(lean.begin(), lean.end(), full.begin(), full.end()).first - lean.begin());
  if (at < key.size() || lean.substr(at - key.size(), key.size()) != key) return false;
  if (lean.substr(at, none.size()) != none || at >= full.size() || full[at] != '{') return false;
  const auto rest = lean.substr(at + none.size());
  return full.size() > at + rest.size() && full.ends_with(rest);
}

}  // namespace

bool is_held_command(std::string_view command) {
  return command == "snapshot" || command == "launcher_update_status";
}

HeldReplies::Held* HeldReplies::find(const std::string& key) {
  for (auto& held : held_)
    if (held.key == key) return &held;
  return nullptr;
}

HeldReplies::Held* HeldReplies::page_copy(const platform::PageRequest& request,
                                          const std::string& key) {
  if (!request.holds || *request.holds == 0) return nullptr;
  for (auto& held : held_) {
    if (held.text.held != *request.holds) continue;
    if (held.key == key || (held.full_state && is_lean_state(request))) return &held;
  }
  return nullptr;
}

std::optional<runtime::ReplyText> HeldReplies::current(const platform::PageRequest& request,
                                                       std::uint64_t version) {
  const auto key = key_of(request);
  std::lock_guard lock(mutex_);
  if (const Held* held = page_copy(request, key)) {
    if (held->text.version == version) return held->text;
    if (held->full_state && is_lean_state(request) && held->lean_version == version) {
      auto answer = held->text;
      answer.version = version;
      return answer;
    }
  }
  const Held* held = find(key);
  if (!held || held->text.version != version) return std::nullopt;
  return held->text;
}

runtime::ReplyText HeldReplies::hold(const platform::PageRequest& request, std::uint64_t version,
                                     runtime::ReplyText made) {
  made.version = version;
  made.held = 0;
  const auto key = key_of(request);
  std::lock_guard lock(mutex_);
  Held* held = find(key);
  if (held && held->text.version > version) return made;
  if (held && held->text.str() == made.str()) {
    // The text held already, known again: it now holds for this version.
    held->text.version = version;
    return held->text;
  }
  // A read without releases that shows the same as the state with them the page holds: that
  // one answers it still (the version may move with nothing the page sees changing).
  if (Held* full = page_copy(request, key); full && full->full_state && is_lean_state(request) &&
                                            full->text.version <= version &&
                                            same_but_releases(full->text.str(), made.str())) {
    full->lean_version = std::max(full->lean_version, version);
    auto answer = full->text;
    answer.version = version;
    return answer;
  }
  made.held = ++last_number_;
  if (held) {
    held->text = made;
  } else {
    if (held_.size() == MAX_HELD) held_.pop_front();
    held_.push_back({key, is_full_state(request), made});
  }
  return made;
}

HeldReplies& held_replies() {
  static HeldReplies replies;
  return replies;
}

}  // namespace app
