#pragma once
// The benchmark process's own memory, from /proc/self/status.
#include <malloc.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace bench_support {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when absent.
inline std::uint64_t own_status_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) return std::stoull(line.substr(prefix.size()));
  return 0;
}

// The resident size (KiB) once the heap freed so far has gone back, so
// work measured from here cannot hide its growth in pages counted before;
// the peak (VmHWM) starts again from here too.
inline std::uint64_t resting_resident_kib() {
  ::malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  return own_status_kib("VmRSS");
}

}  // namespace bench_support
