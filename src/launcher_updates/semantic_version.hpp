#pragma once
// Semantic versions (major.minor.patch, an optional pre-release after "-",
// optional build metadata after "+") and their precedence.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher_updates {

struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers
  std::vector<std::string> build;

  // The normalised text: "1.2.3-beta.1+abc".
  std::string text() const;
  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

// Strict: no leading "v", no leading zeros in numbers, no empty identifiers.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// `text` without every leading "v".
std::string_view without_v_prefix(std::string_view text);

// Precedence: the numbers, then the pre-release (a release ranks above its
// pre-releases). Build metadata never ranks: 0.15.11+x and 0.15.11 are
// equal here, so a build that differs only in its metadata is never newer.
std::strong_ordering precedence(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace launcher_updates
