// The launcher's entry point: the desktop window where a display exists,
// else (or with --serve) the loopback host.
#include <cstdlib>

#include "app/registration.hpp"
#include "app/run_application.hpp"
#include "platform/http.hpp"
#include "platform/linux/gtk/desktop_host.hpp"
#include "platform/stop_signals.hpp"
#include "runtime/registry.hpp"

int main(int argc, char** argv) {
  // Before anything can start a thread: a stop signal must never find one
  // that still takes its default action.
  platform::install_stop_signals();
  // Tests of the real binary map the production hosts to loopback fakes from
  // the environment; without those variables every host goes by its own name.
  platform::http::set_routing(platform::http::routing_from_environment());
  app::register_all(runtime::Registry::process());
  return app::launcher_main(argc, argv, [](const config::ApplicationContext& context) {
    return platform::gtk::make_desktop_host(context);
  });
}
