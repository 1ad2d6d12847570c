#include "app/run_application.hpp"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "app/launch_help.hpp"
#include "app/page_request.hpp"
#include "app/setup_application.hpp"
#include "app/window_hooks.hpp"
#include "assets/asset_table.hpp"
#include "commands/application.hpp"
#include "platform/linux/headless_dialogs.hpp"
#include "platform/linux/loopback_host.hpp"
#include "platform/linux/xdg_opener.hpp"
#include "platform/paths.hpp"
#include "platform/single_instance.hpp"
#include "platform/stop_signals.hpp"
#include "platform/update_installer.hpp"

namespace app {

Result<LaunchOptions> parse_launch_options(int argc, char** argv) {
  LaunchOptions options;
  const std::string usage =
      "Usage: lanternoak-testers [--serve [--port N]]\n"
      "Try 'lanternoak-testers --help' for more.";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--serve") {
      options.serve = true;
    } else if (arg == "--port" && i + 1 < argc) {
      const std::string_view value = argv[++i];
      unsigned port = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      if (ec != std::errc() || end != value.data() + value.size() || port == 0 || port > 65535)
        return fail("The port must be a number from 1 to 65535.");
      options.port = static_cast<std::uint16_t>(port);
    } else {
      return fail(usage);
    }
  }
  if (options.port && !options.serve) return fail(usage);
  return options;
}

namespace {

struct ChosenHost {
  std::shared_ptr<platform::Host> host;
  std::unique_ptr<platform::Dialogs> dialogs;
};

// The window where a display opens, else the loopback server; dialogs the
// environment scripts come first (tests), then the window's own.
ChosenHost choose_host(const LaunchOptions& options, const DesktopHostFactory& desktop,
                       const config::ApplicationContext& context) {
  ChosenHost chosen;
  chosen.dialogs = platform::scripted_dialogs_from_environment();
  if (!options.serve && desktop) {
    if (auto made = desktop(context)) {
      chosen.host = std::move(made->host);
      if (!chosen.dialogs) chosen.dialogs = std::move(made->dialogs);
    }
  }
  if (!chosen.host) {
    platform::LoopbackHost::Options serve;
    serve.port = options.port.value_or(0);
    serve.assets = context.assets;
    serve.base_policy = context.config.security.csp;
    chosen.host = std::make_unique<platform::LoopbackHost>(std::move(serve));
  }
  if (!chosen.dialogs) chosen.dialogs = std::make_unique<platform::DismissingDialogs>();
  return chosen;
}

}  // namespace

int run_application(const LaunchOptions& options, const DesktopHostFactory& desktop,
                    platform::FileSystem& files) {
  auto data_folder = platform::resolve_data_folder(platform::process_environment());
  if (!data_folder) {
    std::fprintf(stderr, "%s\n", data_folder.error().c_str());
    return 1;
  }

  // One launcher per data folder: a second one only brings the first forward.
  auto claim = platform::claim_single_instance(*data_folder, files);
  if (!claim) {
    std::fprintf(stderr, "%s\n", claim.error().c_str());
    return 1;
  }
  if (!claim->guard) {
    // A window hands the launch over to the running one; a server cannot
    // serve a folder another launcher has, and says so.
    if (!options.serve) {
      (void)platform::hand_over_to_running_instance(*data_folder);
      return 0;
    }
    std::fprintf(stderr, "%s\n", std::string(platform::ALREADY_RUNNING).c_str());
    return 1;
  }

  const config::ApplicationContext context =
      config::build_context_on_own_thread(assets::embedded_assets());
  auto [host, dialogs] = choose_host(options, desktop, context);
  platform::XdgOpener opener;

  commands::Application app(
      {host.get(), &opener, dialogs.get(), &context, &platform::system_update_installer()});

  platform::HostHooks hooks;
  hooks.setup = [&app, &files, folder = *data_folder] {
    return setup_application(app, folder, files);
  };
  hooks.page_request = [&app](platform::PageRequest request, platform::PageReply reply) {
    handle_page_request(app, PageCaller{}, std::move(request), std::move(reply));
  };
  hooks.window_destroyed = [&app] { on_window_destroyed(app); };
  hooks.second_launch = [&app] { focus_existing_window(app); };
  claim->guard->listen(hooks.second_launch);
  // A stop signal ends the run as closing the window does, exit work included.
  platform::call_on_stop_signal([host] { host->stop(); });

  if (auto ran = host->run(hooks); !ran) {
    std::fprintf(stderr, "Could not start Dorvo: %s\n", ran.error().c_str());
    // Setup may have started background threads: they end with the process,
    // as on a normal exit, for the exit handlers would destroy what they wait on.
    std::_Exit(1);
  }
  std::fflush(stdout);
  // Background threads are never joined; they end with the process.
  std::_Exit(0);
}

int launcher_main(int argc, char** argv, const DesktopHostFactory& desktop) {
  auto options = parse_launch_options(argc, argv);
  if (!options) {
    std::fprintf(stderr, "%s\n", options.error().c_str());
    return 2;
  }
  // Asking for help or the version starts nothing, whatever else was given.
  if (options->help || options->version) {
    const std::string text = options->help ? launch_help() : launch_version();
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  return run_application(*options, desktop);
}

}  // namespace app
