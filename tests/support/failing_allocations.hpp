#pragma once
// Allocations that fail on purpose, one at a time, on the thread that asks:
// the way an exception meets code that never expects one. The test
// binaries' operator new counts the allocations of a thread that has armed
// a failure and throws std::bad_alloc at the one it named; every other
// thread, and the same thread before and after, allocates as usual.
#include <cstdint>

namespace test_support {

// The `nth` allocation this thread makes from now on (1: the next one)
// throws std::bad_alloc; the ones before and after it succeed.
void fail_allocation(std::uint64_t nth);

// Disarms this thread's failure; true when it has happened.
bool stop_failing_allocations();

// Counts this thread's allocations from now on, failing none, until
// counted_allocations() gives their number and ends the count: how many a
// piece of work makes, so a sweep can spread its failures over all of them.
void count_allocations();
std::uint64_t counted_allocations();

}  // namespace test_support
