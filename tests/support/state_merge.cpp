/*
 * Applies a state update as the page would, and throws where the update does not fit what the page
 * holds. An update with a null "since" brings a full state; otherwise its "changes" are steps,
 * each walking a path of member names and {FIELD: KEY} list selectors to the place it sets, drops
 * or reorders. The steps run in order on a copy, so a later step sees the earlier ones and a
 * refusal leaves the held state as it was.
 */
#include "support/state_merge.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace test_support {

namespace {

[[noreturn]] void refuse(const std::string& why) {
  throw std::runtime_error("the page cannot apply the update: " + why);
}

// The list item a step {FIELD: KEY} names, or the list's end.
json::Array::iterator item_of(json::Array& list, const json::Value& step) {
  if (!step.is_object() || step.size() != 1) refuse("a list step is not {FIELD: KEY}");
  const std::string field = step.begin().key();
  const json::Value& key = step.begin().value();
  return std::ranges::find_if(list, [&](const json::Value& item) {
    return item.is_object() && item.contains(field) && item[field] == key;
  });
}

// Sets `key` of a map in byte order, as the state document writes maps.
void set_member(json::Value& object, const std::string& key, json::Value value) {
  // A member that already exists keeps its place, so only a new one needs the object rebuilt.
  if (object.contains(key)) {
    object[key] = std::move(value);
    return;
  }
  json::Value ordered = json::Value::object();
  bool placed = false;
  for (auto& [name, member] : object.items()) {
    // The new member goes in before the first name that sorts after it: "b" added to "a" and "c"
    // lands between them. If no name is greater, it is added after the loop.
    if (!placed && name > key) {
      json::append_member(ordered, key, std::move(value));
      placed = true;
    }
    json::append_member(ordered, name, std::move(member));
  }
  if (!placed) json::append_member(ordered, key, std::move(value));
  object = std::move(ordered);
}

void apply_step(json::Value& state, const json::Value& step) {
  if (!step.is_array() || step.size() < 2 || !step[0].is_string() || !step[1].is_array() ||
      step[1].empty())
    refuse("a step is not [WHAT, PATH, …]");
  const std::string what = step[0];
  const json::Value& path = step[1];
  json::Value* at = &state;
  // The walk stops one short of the path's end, because the last element names what to change and
  // may not exist yet.
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    if (path[i].is_string()) {
      if (!at->is_object() || !at->contains(path[i].get<std::string>()))
        refuse("no member " + path[i].dump());
      at = &(*at)[path[i].get<std::string>()];
    } else {
      if (!at->is_array()) refuse("no list at " + path[i].dump());
      auto item = item_of(at->get_ref<json::Array&>(), path[i]);
      if (item == at->get_ref<json::Array&>().end()) refuse("no item " + path[i].dump());
      at = &*item;
    }
  }
  const json::Value& last = path.back();
  if (what == "order") {
    if (!last.is_string() || !(*at)[last.get<std::string>()].is_array())
      refuse("order names no list");
    auto& list = (*at)[last.get<std::string>()].get_ref<json::Array&>();
    const std::string field = step.at(2);
    json::Array ordered;
    for (const auto& key : step.at(3)) {
      // Each key is turned back into a {FIELD: KEY} selector, so the lookup is the same as for a
      // path.
      auto item = item_of(list, json::Value{{field, key}});
      if (item == list.end()) refuse("order names a missing item");
      ordered.push_back(*item);
    }
    // Naming two keys for a list of three is refused here, as the third item would otherwise
    // vanish without a drop step.
    if (ordered.size() != list.size()) refuse("order leaves items out");
    list = std::move(ordered);
    return;
  }
  if (what != "set" && what != "drop") refuse("unknown step " + what);
  if (last.is_string()) {
    const std::string key = last;
    if (!at->is_object()) refuse("no object for " + key);
    if (what == "set") return set_member(*at, key, step.at(2));
    if (!at->contains(key)) refuse("drop names no member " + key);
    at->erase(key);
    return;
  }
  if (!at->is_array()) refuse("no list for " + last.dump());
  auto& list = at->get_ref<json::Array&>();
  auto item = item_of(list, last);
  if (what == "set") {
    // Setting an item the list lacks adds it at the end; a different position takes an "order"
    // step. Dropping a missing item is refused instead.
    if (item == list.end())
      list.push_back(step.at(2));
    else
      *item = step.at(2);
    return;
  }
  if (item == list.end()) refuse("drop names no item " + last.dump());
  list.erase(item);
}

}  // namespace

json::Value merge_state_update(const std::optional<json::Value>& held, const json::Value& update) {
  if (update.at("since").is_null()) {
    json::Value state = update.at("state");
    // A null "releases" in a full state means the held ones still stand. With nothing held, it
    // stays null.
    if (state.at("releases").is_null() && held) state["releases"] = (*held)["releases"];
    return state;
  }
  if (!held) refuse("changes to a page that holds nothing");
  json::Value state = *held;
  for (const auto& step : update.at("changes")) apply_step(state, step);
  return state;
}

}  // namespace test_support
