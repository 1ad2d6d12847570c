#pragma once
// Shared checks of the save reader tests: a reader result is either the
// expected failure text or the expected profiles.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "progress/readers/save_reader.hpp"
#include "support/saves/save_bytes.hpp"

namespace save_reading {

using progress::ProgressProfile;
using Profiles = std::vector<ProgressProfile>;
using test_support::saves::Bytes;

inline Result<Profiles> read(std::string_view id, const Bytes& bytes) {
  return progress::read_save_progress(id, bytes);
}

inline Result<Profiles> read_text(std::string_view id, std::string_view text) {
  return read(id, Bytes(text.begin(), text.end()));
}

// The failure text, or a marker naming the profiles that came instead.
inline std::string failure_of(const Result<Profiles>& result) {
  if (result) return "<" + std::to_string(result->size()) + " profiles>";
  return result.error();
}

// The profiles as text ("{a=1, b=2} {c=3}"), or the failure text.
inline std::string describe(const Result<Profiles>& result) {
  if (!result) return "failure: " + result.error();
  std::string out = std::to_string(result->size()) + " profiles:";
  for (const auto& profile : *result) {
    out += " {";
    for (const auto& [name, value] : profile) out += name + "=" + std::to_string(value) + ",";
    out += "}";
  }
  return out;
}

inline Profiles profiles_of(const Result<Profiles>& result) {
  EXPECT_TRUE(result.has_value()) << result.error();
  return result ? *result : Profiles{};
}

}  // namespace save_reading
