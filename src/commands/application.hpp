#pragma once
// The application handle (`app` in the command tables): the managed states
// and the platform services a command body may use. One exists per process;
// tests build their own with fakes.
#include "commands/managed_states.hpp"
#include "config/application_config.hpp"
#include "platform/clock.hpp"
#include "platform/dialogs.hpp"
#include "platform/host.hpp"
#include "platform/opener.hpp"
#include "platform/update_installer.hpp"

namespace commands {

class Application {
 public:
  struct Services {
    platform::Host* host = nullptr;  // none in tests without a window
    platform::Opener* opener = nullptr;
    platform::Dialogs* dialogs = nullptr;
    const config::ApplicationContext* context = nullptr;
    platform::UpdateInstaller* update_installer = nullptr;  // none: the updater is unavailable
    const platform::Clock* clock = nullptr;                 // none: the system clock
  };

  explicit Application(Services services) : services_(services) {}
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  ManagedStates& states() { return states_; }
  platform::Host* host() const { return services_.host; }
  platform::Opener* opener() const { return services_.opener; }
  platform::Dialogs* dialogs() const { return services_.dialogs; }
  const config::ApplicationContext* context() const { return services_.context; }
  platform::UpdateInstaller* update_installer() const { return services_.update_installer; }
  // The clock the state the page is shown is read with.
  const platform::Clock& clock() const {
    return services_.clock ? *services_.clock : platform::system_clock();
  }

 private:
  Services services_;
  ManagedStates states_;
};

}  // namespace commands
