#pragma once
// The document that the save_loop test program saves over and over, and that
// the crash test then loads: each version's payload is derived from the
// version, so a torn or mixed file shows.
#include <cstdint>
#include <string>

#include "json/record.hpp"

namespace test_support {

struct SaveLoopDocument {
  std::uint64_t version = 0;
  std::string payload;
};

inline std::string save_loop_payload(std::uint64_t version) {
  return std::string(192 * 1024 + version % 4096, static_cast<char>('a' + version % 26));
}

}  // namespace test_support

template <>
struct json::Record<test_support::SaveLoopDocument> {
  static constexpr std::string_view name = "SaveLoopDocument";
  static constexpr auto fields =
      std::make_tuple(json::required("version", &test_support::SaveLoopDocument::version),
                      json::required("payload", &test_support::SaveLoopDocument::payload));
};
