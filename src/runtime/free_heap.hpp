#pragma once
// Hands the heap's free pages back to the system. Large work frees
// megabytes in the middle of the heap (the texts read at start-up, the
// copies of a large manifest while a many-file install is recorded), and
// the allocator keeps such pages resident for as long as anything lives
// above them: the launcher would stay that much bigger for the rest of the
// run. A walk over the free blocks, about a millisecond; call it after such
// work, not on every step.
#include <malloc.h>

namespace runtime {

inline void give_back_free_heap() {
  ::malloc_trim(0);
}

}  // namespace runtime
