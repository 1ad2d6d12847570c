#pragma once
// WebKit's allocator (libpas, inside libjavascriptcoregtk) returns freed
// memory to the system from a thread of its own in every process that uses
// it: the window's process and each web process. That thread wakes every
// 100 ms for as long as anything was freed in the last ten seconds, which a
// page that polls its host every second and a half never lets pass: at rest
// it is the busiest thread of both processes. Waking it every ten seconds
// gives memory back up to ten seconds later (the page's polls leave next to no
// garbage) and spares almost all of its wakeups in each process.
#include <chrono>

namespace platform::gtk {

inline constexpr std::chrono::milliseconds HEAP_SCAVENGER_PERIOD{10000};

// Sets the period of this process's allocator thread; true when the
// allocator has that setting (a WebKit built without libpas has none, and
// then nothing changes).
bool slow_heap_scavenger();

}  // namespace platform::gtk
