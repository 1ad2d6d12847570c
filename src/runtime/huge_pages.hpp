#pragma once
// A hint for a large buffer about to be filled: the kernel is asked to back
// it with huge pages, so filling it takes one page fault per 2 MiB instead of
// one per 4 KiB (each fault costs microseconds on a virtual machine). Only a
// hint; the kernel may decline it. Header-only, so the JSON layer, which
// links nothing of the platform, can give it too.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace runtime {

inline void ask_for_huge_pages(const void* data, std::size_t size) {
  constexpr std::uintptr_t huge = 2u << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const auto begin = (start + huge - 1) & ~(huge - 1);
  const auto end = (start + size) & ~(huge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace runtime
