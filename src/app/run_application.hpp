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
#include "platform/dialogs.hpp"
#include "platform/host.hpp"

namespace app {

struct LaunchOptions {
  bool serve = false;                 // --serve: the loopback host
  std::optional<std::uint16_t> port;  // --port N
};

// "--serve [--port N]"; anything else is refused with a usage text.
Result<LaunchOptions> parse_launch_options(int argc, char** argv);

// What the desktop part of the program provides; absent when it is not
// linked or there is no display.
struct DesktopHost {
  std::unique_ptr<platform::Host> host;
  std::unique_ptr<platform::Dialogs> dialogs;
};
using DesktopHostFactory =
    std::function<std::optional<DesktopHost>(const config::ApplicationContext&)>;

// Returns the process's exit code.
int run_application(const LaunchOptions& options, const DesktopHostFactory& desktop);

// The program's entry: parses the arguments and runs the application.
int launcher_main(int argc, char** argv, const DesktopHostFactory& desktop);

}  // namespace app
