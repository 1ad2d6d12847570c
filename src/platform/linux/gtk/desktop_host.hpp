#pragma once
// The desktop host: the window `main` with a WebKitGTK view of the embedded
// page (scheme dorvo://localhost/), the page bridge as a script message
// handler with a reply, and native file dialogs.
#include <optional>

#include "platform/desktop_host.hpp"

namespace platform::gtk {

inline constexpr std::string_view APP_ORIGIN = "dorvo://localhost";

// None when no display can be opened.
std::optional<platform::DesktopHost> make_desktop_host(const config::ApplicationContext& context);

}  // namespace platform::gtk
