#include "app/setup_application.hpp"

#include "app/load_core_documents.hpp"
#include "commands/core_state.hpp"
#include "commands/startup_steps.hpp"
#include "config/application_config.hpp"

namespace app {

Status setup_application(commands::Application& app, const std::filesystem::path& data_folder,
                         platform::FileSystem& files) {
  // Loads every document and, on a first start, saves the preferences with
  // offline mode off; any failure here ends start-up with its text.
  CoreLoadOptions options;
  options.files = &files;
  auto core = TRY(app::open_core(data_folder, options));
  commands::SharedCore store = runtime::make_shared_store(std::move(core));

  commands::StartupContext ctx{app, store, {}, {}, std::string(config::APPLICATION_VERSION)};
  {
    auto guard = TRY(store->lock());
    ctx.data_folder = guard->data_folder;
  }
  ctx.launcher_updates_folder = ctx.data_folder / "launcher-updates-v1";
  TRY(commands::run_startup_steps(ctx));

  app.states().put(commands::STORE_STATE, store);
  return {};
}

}  // namespace app
