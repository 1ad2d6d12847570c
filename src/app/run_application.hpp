#pragma once
// Start-up: the single-instance guard, the dialogs and the opener, the
// application context (built on its own 8 MiB thread), then the host with
// the setup hook, the command handler and the window hooks.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/application_config.hpp"
#include "platform/desktop_host.hpp"
#include "platform/fs.hpp"
#include "runtime/result.hpp"

namespace app {

struct LaunchOptions {
  bool serve = false;                 // --serve: the loopback host
  std::optional<std::uint16_t> port;  // --port N
  bool help = false;                  // --help, -h: the modes, the data folder, the environment
  bool version = false;               // --version
};

// "--serve [--port N]", "--help" / "-h" and "--version"; anything else is
// refused with a usage text.
Result<LaunchOptions> parse_launch_options(int argc, char** argv);

using platform::DesktopHost;
using platform::DesktopHostFactory;

// Returns the process's exit code. `files` makes the data folder (the
// single-instance claim, then the setup hook); tests pass a recording one.
int run_application(const LaunchOptions& options, const DesktopHostFactory& desktop,
                    platform::FileSystem& files = platform::local_file_system());

// The program's entry: parses the arguments and runs the application.
int launcher_main(int argc, char** argv, const DesktopHostFactory& desktop);

}  // namespace app
