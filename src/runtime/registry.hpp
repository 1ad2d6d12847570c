#pragma once
// What the folders add to the launcher: their commands, the steps of loading,
// start-up, the maintenance tick and the exit, and the checks and services a
// lower folder asks a higher one for. One list per kind; a kind is a small
// type of the folder that runs its list, naming what an entry is:
//
//   struct LoadSteps { using Entry = LoadStep; };         // core/load_steps.hpp
//   registry.add<core::LoadSteps>(&refresh_after_load);  // a folder's register function
//   for (const auto& step : runtime::Registry::process().entries<core::LoadSteps>()) ...
//
// Nothing registers itself: each folder's register_<folder>(Registry&) adds
// what the folder has, and app/registration.cpp calls them bottom-up in one
// list, before any thread starts. From then on the lists are only read. An
// entry with an `order` number is kept in ascending order of it, in the
// order of registration among equals; a kind with an `admit` function has
// it look at each entry before it goes in (a command's name given twice).
#include <algorithm>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace runtime {

class Registry {
 public:
  // The launcher's own, which the program fills as it starts.
  static Registry& process();

  template <class Kind>
  void add(typename Kind::Entry entry) {
    auto& list = list_of<Kind>();
    if constexpr (requires { Kind::admit(list, entry); }) Kind::admit(list, entry);
    if constexpr (requires { entry.order; }) {
      const auto at = std::upper_bound(list.begin(), list.end(), entry.order,
                                       [](int order, const auto& e) { return order < e.order; });
      list.insert(at, std::move(entry));
    } else {
      list.push_back(std::move(entry));
    }
  }

  template <class Kind>
  const std::vector<typename Kind::Entry>& entries() const {
    static const std::vector<typename Kind::Entry> none;
    const auto found = lists_.find(std::type_index(typeid(Kind)));
    if (found == lists_.end()) return none;
    return static_cast<const List<typename Kind::Entry>&>(*found->second).entries;
  }

 private:
  struct AnyList {
    virtual ~AnyList() = default;
  };
  template <class Entry>
  struct List final : AnyList {
    std::vector<Entry> entries;
  };

  template <class Kind>
  std::vector<typename Kind::Entry>& list_of() {
    auto& slot = lists_[std::type_index(typeid(Kind))];
    if (!slot) slot = std::make_unique<List<typename Kind::Entry>>();
    return static_cast<List<typename Kind::Entry>&>(*slot).entries;
  }

  std::unordered_map<std::type_index, std::unique_ptr<AnyList>> lists_;
};

}  // namespace runtime
