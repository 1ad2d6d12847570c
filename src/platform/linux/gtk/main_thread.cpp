/*
 * Hands work to GLib's default main context, from a heap copy that outlives the caller and is
 * freed by the destroy notify.
 */
#include "platform/linux/gtk/main_thread.hpp"

#include <glib.h>

#include <future>

namespace platform::gtk {

void post_to_main(std::function<void()> work) {
  auto* boxed = new std::function<void()>(std::move(work));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void run_on_main(std::function<void()> work) {
  std::promise<void> done;
  auto finished = done.get_future();
  // Capturing by reference works because this frame waits until `done` is set.
  post_to_main([&] {
    work();
    done.set_value();
  });
  finished.wait();
}

}  // namespace platform::gtk
