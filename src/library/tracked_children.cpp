#include "library/tracked_children.hpp"

#include <map>
#include <mutex>

namespace library {
namespace {

// Its own small lock as well: the Core lock already orders every use, this
// only keeps the table itself sound if that ever changes.
std::mutex table_mutex;

std::map<std::uint32_t, std::unique_ptr<platform::ChildProcess>>& table() {
  static std::map<std::uint32_t, std::unique_ptr<platform::ChildProcess>> children;
  return children;
}

}  // namespace

void hold_tracked_child(std::unique_ptr<platform::ChildProcess> child) {
  std::lock_guard lock(table_mutex);
  const auto pid = child->pid();
  table().insert_or_assign(pid, std::move(child));
}

platform::ChildProcess* tracked_child(std::uint32_t pid) {
  std::lock_guard lock(table_mutex);
  const auto found = table().find(pid);
  return found == table().end() ? nullptr : found->second.get();
}

void release_tracked_child(std::uint32_t pid) {
  std::unique_ptr<platform::ChildProcess> child;
  {
    std::lock_guard lock(table_mutex);
    const auto found = table().find(pid);
    if (found == table().end()) return;
    child = std::move(found->second);
    table().erase(found);
  }
}

}  // namespace library
