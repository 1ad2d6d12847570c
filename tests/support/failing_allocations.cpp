/*
 * Replaces the global operator new and delete with malloc and free plus counters that can make one
 * chosen allocation throw. The counters are thread_local, so arming or counting on one thread
 * leaves the others alone.
 */
#include "support/failing_allocations.hpp"

#include <cstdlib>
#include <new>

namespace test_support {

namespace {

// Allocations left before the failing one; 0: none armed.
thread_local std::uint64_t allocations_left = 0;
// Needed because `allocations_left` is 0 both after the failure and when none was armed.
thread_local bool failed = false;
thread_local bool counting = false;
thread_local std::uint64_t counted = 0;

}  // namespace

void fail_allocation(std::uint64_t nth) {
  failed = false;
  allocations_left = nth;
}

bool stop_failing_allocations() {
  allocations_left = 0;
  return failed;
}

void count_allocations() {
  counted = 0;
  counting = true;
}

std::uint64_t counted_allocations() {
  counting = false;
  return counted;
}

}  // namespace test_support

// The test binaries' allocator: malloc, but for the failure a thread armed.
void* operator new(std::size_t size) {
  using namespace test_support;
  if (counting) ++counted;
  // Armed with 3, the counter goes 2, 1, 0 and the third call throws; at 0 it is disarmed, so the
  // fourth succeeds. Testing for 0 first keeps an unarmed counter from wrapping round.
  if (allocations_left != 0 && --allocations_left == 0) {
    failed = true;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would pass for a lack of memory.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
  return ::operator new(size);
}

void operator delete(void* block) noexcept {
  std::free(block);
}

void operator delete[](void* block) noexcept {
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
