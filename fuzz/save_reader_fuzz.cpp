// libFuzzer entry point for one save reader: the reader id comes in as the
// compile definition FUZZ_READER_ID, so each reader is its own target with
// its own corpus. Any outcome is fine as long as the reader returns; the
// sanitizers report reads outside the bytes, overflow and hangs.
#include <cstddef>
#include <cstdint>
#include <span>

#include "progress/readers/save_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto result = progress::read_save_progress(FUZZ_READER_ID, std::span(data, size));
  if (result) {
    for (const auto& profile : *result)
      if (profile.empty()) __builtin_trap();  // a reader never reports an empty slot
  } else if (result.error().empty() || result.error().back() != '.') {
    __builtin_trap();  // every failure is one sentence
  }
  return 0;
}
