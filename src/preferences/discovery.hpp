#pragma once
// The discovery queue: its filters and the state of the current queue.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "runtime/result.hpp"

namespace preferences {

inline constexpr std::size_t DISCOVERY_BATCH_SIZE = 12;
inline constexpr std::size_t MAX_DISCOVERY_VISITED = 1'000;
inline constexpr std::size_t MAX_EXCLUDED_GENRES = 100;
inline constexpr std::uint32_t MAX_DISCOVERY_BATCH = 1'000'000;

struct Discovery {
  bool include_development = true;
  bool managed_only = false;
  std::string platform;  // empty: any
  std::vector<std::string> excluded_genres;
  std::vector<std::string> queue;
  std::uint64_t cursor = 0;  // == queue.size() when the queue is finished
  std::vector<std::string> visited;
  std::uint32_t batch = 0;
  std::uint64_t started_at = 0;

  friend bool operator==(const Discovery&, const Discovery&) = default;
};

// What the check needs to know of the catalogue.
struct DiscoveryCatalogue {
  std::function<bool(std::string_view id)> has_project;
  std::function<bool(std::string_view original)> has_original;
  std::function<bool(std::string_view genre)> has_genre;
};

// In this order: the limits (queue at most 12, cursor at most the queue's
// length, visited at most 1,000, batch at most 1,000,000, startedAt at most a
// day after `now`, at most 100 excluded genres, a platform and genres the
// catalogue knows), else "Invalid discovery preferences."; the ids of queue,
// then visited, well formed, known and not repeated, else "Discovery contains
// an unknown or repeated project."; no genre twice, else "Discovery genres
// must be unique.".
Status validate_discovery(const Discovery& discovery, const DiscoveryCatalogue& catalogue,
                          std::uint64_t now);

}  // namespace preferences

template <>
struct json::Record<preferences::Discovery> {
  using D = preferences::Discovery;
  static constexpr std::string_view name = "Discovery";
  static constexpr auto fields = std::make_tuple(
      json::defaulted("includeDevelopment", &D::include_development),
      json::defaulted("managedOnly", &D::managed_only), json::defaulted("platform", &D::platform),
      json::defaulted("excludedGenres", &D::excluded_genres), json::defaulted("queue", &D::queue),
      json::defaulted("cursor", &D::cursor), json::defaulted("visited", &D::visited),
      json::defaulted("batch", &D::batch), json::defaulted("startedAt", &D::started_at));
};
