#pragma once
// Running work on the GTK thread from other threads.
#include <functional>

namespace platform::gtk {

// Queues `work` for the GTK thread and returns at once.
void post_to_main(std::function<void()> work);

// Runs `work` on the GTK thread and waits for it. Never call it from the
// GTK thread itself.
void run_on_main(std::function<void()> work);

}  // namespace platform::gtk
