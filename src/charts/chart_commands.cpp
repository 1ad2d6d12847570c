// The page's chart command: a short Core lock for the offline setting and the
// data folder, then the whole request on the blocking pool. The cache lock is
// only ever taken there, with the Core lock already released.
#include <filesystem>
#include <optional>
#include <string>

#include "charts/chart_cache_file.hpp"
#include "charts/chart_request.hpp"
#include "charts/registration.hpp"
#include "commands/command_registry.hpp"
#include "commands/command_tasks.hpp"
#include "commands/core_state.hpp"
#include "core/core.hpp"

namespace charts {
namespace {

Result<json::Value> chart_request_blocking(const std::filesystem::path& cache_path, bool offline,
                                           const std::string& action, const std::string& kind,
                                           const std::string& period,
                                           const std::optional<std::string>& snapshot) {
  return fetch_chart(cache_path, offline, action, kind, period, snapshot);
}

Result<json::Value> chart_request_body(commands::SharedCore store, std::string action,
                                       std::string kind, std::string period,
                                       std::optional<std::string> snapshot) {
  std::filesystem::path cache_path;
  bool offline = true;
  {
    auto core = TRY(store->lock());
    offline = core->preferences.document->settings.offline;
    cache_path = core->data_folder / CHART_CACHE_FILE;
  }
  return commands::run_blocking<json::Value>(
      [=] { return chart_request_blocking(cache_path, offline, action, kind, period, snapshot); },
      CHART_CONNECTION_INTERRUPTED);
}

}  // namespace

void register_chart_commands(runtime::Registry& registry) {
  registry.add<commands::Commands>(commands::async_command(
      "chart_request",
      commands::params(commands::store, commands::text("action"), commands::text("kind"),
                       commands::text("period"), commands::opt_text("snapshot")),
      &chart_request_body));
}

}  // namespace charts
