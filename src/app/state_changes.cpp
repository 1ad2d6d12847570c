/*
 * Compares two state documents and writes the steps that turn the first into the second. Control
 * runs from write_state_changes, which skips documents whose pointers match, through a function
 * per part, down to list_changes and map_changes, which pair items by key; Steps puts the results
 * on the writer. Paths and keys are views into the two documents or into literals, so both
 * documents must stay alive and unchanged during the call. The order of steps matters: an order
 * step describes a list as the drops and sets before it left it.
 */
#include "app/state_changes.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "json/codec.hpp"

namespace app {

namespace {

// A step of a path: an object's member `key`, or, with a `field`, the list
// item whose `field` is `key`.
struct Step {
  std::string_view key;
  // Empty marks an object's member. The pair {"openmw", "gameId"} is written as {"gameId":
  // "openmw"}, so the key comes first here and second in the JSON.
  std::string_view field = {};
};

// A path from the state document; the deepest is four steps.
struct Path {
  // The deepest path is preferences, games, one game's key, one member of its record. `then` does
  // not check the bound, so a deeper level needs a larger array.
  std::array<Step, 5> steps{};
  std::size_t size = 0;

  // Returns a longer copy and leaves this path as it was, so one base serves many siblings.
  Path then(Step step) const {
    Path longer = *this;
    longer.steps[longer.size++] = step;
    return longer;
  }
};

Path root(std::string_view key) {
  return Path{}.then({key});
}

class Steps {
 public:
  explicit Steps(json::TextWriter& w) : w_(w) {}

  template <class T>
  void set(const Path& path, const T& value) {
    w_.begin_array();
    w_.string("set");
    write_path(path);
    json::write_member(w_, value);
    w_.end_array();
  }

  void drop(const Path& path) {
    w_.begin_array();
    w_.string("drop");
    write_path(path);
    w_.end_array();
  }

  void order(const Path& path, std::string_view field, const std::vector<std::string_view>& keys) {
    w_.begin_array();
    w_.string("order");
    write_path(path);
    w_.string(field);
    w_.begin_array();
    for (const auto key : keys) w_.string(key);
    w_.end_array();
    w_.end_array();
  }

 private:
  void write_path(const Path& path) {
    w_.begin_array();
    for (std::size_t i = 0; i < path.size; ++i) {
      const Step& step = path.steps[i];
      if (step.field.empty()) {
        w_.string(step.key);
        continue;
      }
      w_.begin_object();
      w_.key(step.field);
      w_.string(step.key);
      w_.end_object();
    }
    w_.end_array();
  }

  json::TextWriter& w_;
};

// Sends `after` whole however small the difference; large lists and maps go through list_changes
// or map_changes instead.
template <class T>
void set_if_changed(Steps& out, const Path& path, const T& before, const T& after) {
  if (!(before == after)) out.set(path, after);
}

// A record of a list or a map that changed: each of its members that
// changed, on its own, so a flag or a figure of a large record (a game's
// notes and tags, a job's whole release) costs what the flag costs. A value
// that is no record is sent whole.
template <class T>
void record_changes(Steps& out, const Path& path, const T& before, const T& after) {
  if constexpr (json::IsRecord<T>) {
    // Goes one level down: a member that is itself a record or a list is sent whole if anything in
    // it differs.
    std::apply(
        [&](const auto&... field) {
          (set_if_changed(out, path.then({field.key}), before.*(field.member),
                          after.*(field.member)),
           ...);
        },
        json::Record<T>::fields);
  } else {
    out.set(path, after);
  }
}

// A list of records each named by its `field` (`key_of`): the records that
// changed or came, those that went, and the order when the page's would
// differ. A list in which a key repeats is sent whole, as its items cannot
// be told apart.
template <class T, class KeyOf>
void list_changes(Steps& out, const Path& path, std::string_view field,
                  const std::vector<T>& before, const std::vector<T>& after, KeyOf key_of) {
  // A new pointer can hold equal content, so the values are compared before the lookup tables are
  // built.
  if (before == after) return;
  std::unordered_map<std::string_view, const T*> old;
  old.reserve(before.size());
  // Both checks for repeated keys finish before any step is written, so falling back to the whole
  // list leaves no partial steps in front of it.
  for (const auto& item : before)
    if (!old.emplace(key_of(item), &item).second) return out.set(path, after);
  std::unordered_set<std::string_view> now;
  now.reserve(after.size());
  for (const auto& item : after)
    if (!now.insert(key_of(item)).second) return out.set(path, after);
  // The order the page's list takes: what stays where it was, then what
  // comes, at the end.
  std::vector<std::string_view> page_order;
  page_order.reserve(after.size());
  // For before [a, b, c] and after [c, a, d] this drops b and keeps [a, c]; the next loop sets d,
  // giving [a, c, d], and as that differs from [c, a, d] an order step follows. With after [a, c,
  // d] none is needed.
  for (const auto& item : before) {
    const std::string_view key = key_of(item);
    if (now.contains(key)) {
      page_order.push_back(key);
    } else {
      out.drop(path.then({key, field}));
    }
  }
  for (const auto& item : after) {
    const std::string_view key = key_of(item);
    const auto found = old.find(key);
    if (found == old.end()) {
      // The page puts an item it does not have at its list's end, so page_order must grow in step
      // with these sets.
      out.set(path.then({key, field}), item);
      page_order.push_back(key);
    } else if (!(*found->second == item)) {
      record_changes(out, path.then({key, field}), *found->second, item);
    }
  }
  std::vector<std::string_view> keys;
  keys.reserve(after.size());
  for (const auto& item : after) keys.push_back(key_of(item));
  // Views are compared by text, so it does not matter that kept keys point into `before` and these
  // into `after`.
  if (keys != page_order) out.order(path, field, keys);
}

// A map by text: the members that changed or came, and those that went.
template <class V>
void map_changes(Steps& out, const Path& path, const std::map<std::string, V>& before,
                 const std::map<std::string, V>& after) {
  auto was = before.begin();
  auto is = after.begin();
  // Both maps are sorted, so one pass pairs them by taking the smaller key first: {a, c} against
  // {b, c} drops a, sets b, then compares c. The end tests lead each condition, as an end iterator
  // must not be dereferenced.
  while (was != before.end() || is != after.end()) {
    if (is == after.end() || (was != before.end() && was->first < is->first)) {
      out.drop(path.then({was->first}));
      ++was;
    } else if (was == before.end() || is->first < was->first) {
      out.set(path.then({is->first}), is->second);
      ++is;
    } else {
      if (!(was->second == is->second))
        record_changes(out, path.then({is->first}), was->second, is->second);
      ++was;
      ++is;
    }
  }
}

void notification_changes(Steps& out, const notifications::NotificationHistory& before,
                          const notifications::NotificationHistory& after) {
  const Path path = root("notifications");
  set_if_changed(out, path.then({"version"}), before.version, after.version);
  set_if_changed(out, path.then({"initialized"}), before.initialized, after.initialized);
  set_if_changed(out, path.then({"seen"}), before.seen, after.seen);
  list_changes(out, path.then({"items"}), "id", before.items, after.items,
               [](const notifications::Notice& notice) { return std::string_view(notice.id); });
  set_if_changed(out, path.then({"enabled"}), before.enabled, after.enabled);
}

void progress_changes(Steps& out, const progress::AutomaticProgressView& before,
                      const progress::AutomaticProgressView& after) {
  const Path path = root("automaticProgress");
  map_changes(out, path.then({"unlocked"}), before.unlocked, after.unlocked);
  map_changes(out, path.then({"sources"}), before.sources, after.sources);
  map_changes(out, path.then({"status"}), before.status, after.status);
  set_if_changed(out, path.then({"scanning"}), before.scanning, after.scanning);
  set_if_changed(out, path.then({"cloudMessage"}), before.cloud_message, after.cloud_message);
}

// `games`, `collections` and `activity` are compared entry by entry, while one changed setting
// resends the whole of `settings`.
void preference_changes(Steps& out, const preferences::PreferencesDocument& before,
                        const preferences::PreferencesDocument& after) {
  const Path path = root("preferences");
  set_if_changed(out, path.then({"version"}), before.version, after.version);
  map_changes(out, path.then({"games"}), before.games, after.games);
  list_changes(
      out, path.then({"collections"}), "id", before.collections, after.collections,
      [](const preferences::Collection& collection) { return std::string_view(collection.id); });
  map_changes(out, path.then({"activity"}), before.activity, after.activity);
  set_if_changed(out, path.then({"settings"}), before.settings, after.settings);
  set_if_changed(out, path.then({"wishlistOrder"}), before.wishlist_order, after.wishlist_order);
  set_if_changed(out, path.then({"discovery"}), before.discovery, after.discovery);
}

void release_changes(Steps& out, const StateDocument& before, const StateDocument& after) {
  // The null tests here and on the next line must stay ahead of map_changes, whose arguments
  // dereference both pointers.
  if (!after.releases || after.releases == before.releases) return;
  if (!before.releases) return out.set(root("releases"), after.releases);
  map_changes(out, root("releases"), *before.releases, *after.releases);
}

}  // namespace

// Where pointers differ both documents are dereferenced, so the shared parts other than `releases`
// must be set in both states.
void write_state_changes(json::TextWriter& w, const StateDocument& before,
                         const StateDocument& after) {
  Steps out(w);
  if (before.notifications != after.notifications)
    notification_changes(out, *before.notifications, *after.notifications);
  set_if_changed(out, root("notificationWarning"), before.notification_warning,
                 after.notification_warning);
  if (before.automatic_progress != after.automatic_progress)
    progress_changes(out, *before.automatic_progress, *after.automatic_progress);
  if (before.entries != after.entries) {
    list_changes(
        out, root("entries"), "gameId", *before.entries, *after.entries,
        [](const library::LibraryEntryView& view) { return std::string_view(view.game_id); });
  }
  if (before.preferences != after.preferences)
    preference_changes(out, *before.preferences, *after.preferences);
  // Held by value, so there is no pointer to compare: if one game's seconds move on, the list of
  // all running games is sent again.
  set_if_changed(out, root("running"), before.running, after.running);
  if (before.downloads != after.downloads) {
    list_changes(out, root("downloads"), "id", *before.downloads, *after.downloads,
                 [](const downloads::Job& job) { return std::string_view(job.id); });
  }
  release_changes(out, before, after);
  set_if_changed(out, root("warning"), before.warning, after.warning);
  set_if_changed(out, root("storage"), before.storage, after.storage);
  set_if_changed(out, root("preparations"), before.preparations, after.preparations);
}

}  // namespace app
