#pragma once
// What the desktop part of the program provides to start-up: the window host
// and its native dialogs. Absent when it is not linked or there is no display.
#include <functional>
#include <memory>
#include <optional>

#include "config/application_config.hpp"
#include "platform/dialogs.hpp"
#include "platform/host.hpp"

namespace platform {

struct DesktopHost {
  std::unique_ptr<Host> host;
  std::unique_ptr<Dialogs> dialogs;
};
using DesktopHostFactory =
    std::function<std::optional<DesktopHost>(const config::ApplicationContext&)>;

}  // namespace platform
