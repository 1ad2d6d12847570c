#include "launching/tracked_children.hpp"

#include <map>
#include <mutex>

namespace launching {
namespace {

// Its own small lock as well: the Core lock already orders every use, this
// only keeps the table itself sound if that ever changes.
std::mutex table_mutex;

using Held = std::unique_ptr<platform::ChildProcess>;

std::map<std::uint32_t, Held>& table() {
  static std::map<std::uint32_t, Held> children;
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
  Held held;
  {
    std::lock_guard lock(table_mutex);
    const auto found = table().find(pid);
    if (found == table().end()) return;
    held = std::move(found->second);
    table().erase(found);
  }
}

}  // namespace launching
