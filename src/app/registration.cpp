/*
 * Fills the registry by handing it to one register function after another, each folder's first and
 * app's own last, where app adds the snapshot command and then the window hooks. The sequence is
 * behaviour: steps that share a number run in the order they were registered here, so moving a
 * call can reorder loading, start-up, ticks or exit work.
 */
#include "app/registration.hpp"

#include "backup/registration.hpp"
#include "charts/registration.hpp"
#include "commands/registration.hpp"
#include "covers/registration.hpp"
#include "downloads/registration.hpp"
#include "external/registration.hpp"
#include "hub/registration.hpp"
#include "installation/registration.hpp"
#include "launcher_updates/registration.hpp"
#include "launching/registration.hpp"
#include "library/registration.hpp"
#include "notifications/registration.hpp"
#include "preferences/registration.hpp"
#include "preparation/registration.hpp"
#include "progress/registration.hpp"
#include "releases/registration.hpp"

namespace app {

void register_all(runtime::Registry& registry) {
  commands::register_commands(registry);  // 9
  progress::register_progress(registry);  // 10
  launcher_updates::register_launcher_updates(registry);
  library::register_library(registry);  // 11
  hub::register_hub(registry);
  preferences::register_preferences(registry);
  releases::register_releases(registry);  // 12
  covers::register_covers(registry);
  launching::register_launching(registry);
  downloads::register_downloads(registry);  // 13
  charts::register_charts(registry);
  external::register_external(registry);
  installation::register_installation(registry);  // 14: its sweep loads before the notices
  notifications::register_notifications(registry);
  backup::register_backup(registry);
  preparation::register_preparation(registry);  // 15
  // Last, so that where app's steps share a number with another folder's, the other folder's come
  // first.
  register_app(registry);                       // 16
}

void register_app(runtime::Registry& registry) {
  register_snapshot_command(registry);
  register_window_hooks(registry);
}

}  // namespace app
