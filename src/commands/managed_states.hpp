#pragma once
// The states commands receive (`store`, `updates`), kept under their names.
// The setup hook puts them in; a command that names a state not put in yet
// is refused before its body runs.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace commands {

class ManagedStates {
 public:
  // Each name is used with one type only (its StateParam fixes it).
  template <class T>
  void put(std::string_view name, std::shared_ptr<T> state) {
    std::lock_guard lock(mutex_);
    states_[std::string(name)] = std::move(state);
  }

  // None while the state has not been put in.
  template <class T>
  std::shared_ptr<T> get(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = states_.find(name);
    if (it == states_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<void>, std::less<>> states_;
};

}  // namespace commands
