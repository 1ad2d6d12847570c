#include "platform/linux/gtk/heap_scavenger.hpp"

#include <dlfcn.h>

namespace platform::gtk {

bool slow_heap_scavenger() {
  // A tunable the library exports but no header declares; looked up rather
  // than linked, so that another WebKit build merely goes without it.
  auto* period = static_cast<double*>(::dlsym(RTLD_DEFAULT, "pas_scavenger_period_in_milliseconds"));
  if (!period) return false;
  *period = static_cast<double>(HEAP_SCAVENGER_PERIOD.count());
  return true;
}

}  // namespace platform::gtk
