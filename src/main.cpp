// The launcher's entry point: the desktop window where a display exists,
// else (or with --serve) the loopback host.
#include <cstdlib>

#include "app/run_application.hpp"
#include "platform/linux/gtk/desktop_host.hpp"

int main(int argc, char** argv) {
  return app::launcher_main(argc, argv, [](const config::ApplicationContext& context) {
    return platform::gtk::make_desktop_host(context);
  });
}
