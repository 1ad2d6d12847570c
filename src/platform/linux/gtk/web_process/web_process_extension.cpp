// The window's web process extension: WebKit loads it into each web process
// the window starts, before the page. It slows that process's allocator
// thread as the window's own process slows its own (heap_scavenger.hpp).
#include <webkit2/webkit-web-extension.h>

#include "platform/linux/gtk/heap_scavenger.hpp"

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  (void)platform::gtk::slow_heap_scavenger();
}
