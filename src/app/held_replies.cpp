#include "app/held_replies.hpp"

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

}  // namespace

bool is_held_command(std::string_view command) {
  return command == "snapshot" || command == "launcher_update_status";
}

HeldReplies::Held* HeldReplies::find(const std::string& key) {
  for (auto& held : held_)
    if (held.key == key) return &held;
  return nullptr;
}

std::optional<runtime::ReplyText> HeldReplies::current(const platform::PageRequest& request,
                                                       std::uint64_t version) {
  const auto key = key_of(request);
  std::lock_guard lock(mutex_);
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
  made.held = ++last_number_;
  if (held) {
    held->text = made;
  } else {
    if (held_.size() == MAX_HELD) held_.pop_front();
    held_.push_back({key, made});
  }
  return made;
}

HeldReplies& held_replies() {
  static HeldReplies replies;
  return replies;
}

}  // namespace app
