#pragma once
// The discovery queue: twelve catalogue projects at a time that the user does
// not have, has not seen and has not set aside, ranked by how they match the
// projects the user cares about, ties broken by a key that changes with every
// day and every new queue.
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/game.hpp"
#include "preferences/preferences_document.hpp"
#include "runtime/result.hpp"

namespace preferences {

struct DiscoveryCandidate {
  std::int32_t score = 0;  // 0 to 58
  std::uint32_t key = 0;
  std::string id;

  friend bool operator==(const DiscoveryCandidate&, const DiscoveryCandidate&) = default;
};

// The game ids that have a library entry.
using LibraryIds = std::set<std::string, std::less<>>;

// 32-bit FNV-1a over the bytes.
std::uint32_t fnv1a_32(std::string_view bytes);

// "<local date as YYYY-MM-DD>:<batch>", `batch` being the number of the queue
// about to start.
std::string discovery_seed(std::chrono::year_month_day local_date, std::uint32_t batch);

// A record with favorite, wishlist or followed set, or play activity with at
// least one launch.
bool is_interest_project(const PreferencesDocument& doc, const catalogue::Game& game);

// Not wishlisted, hidden or ignored, not in the library, not visited, and
// through the filters (development projects, managed only, platform, excluded
// genres).
bool is_discovery_candidate(const PreferencesDocument& doc, const LibraryIds& library_ids,
                            const catalogue::Game& game);

// Higher score first, then the lower key, then the id in byte order.
bool discovery_candidate_before(const DiscoveryCandidate& a, const DiscoveryCandidate& b);

// Every candidate of the catalogue, in catalogue order: 20 when available, 20
// with an installation recipe, 12 for a genre and 6 for an original system
// that an interest project shares; the key is the FNV-1a of "<seed>:<id>".
std::vector<DiscoveryCandidate> score_discovery_candidates(
    const std::vector<catalogue::Game>& catalogue, const PreferencesDocument& doc,
    const LibraryIds& library_ids, const std::vector<const catalogue::Game*>& interest,
    std::string_view seed);

// Inserts one candidate into a list already in queue order.
void insert_discovery_candidate_sorted(std::vector<DiscoveryCandidate>& sorted,
                                       DiscoveryCandidate candidate);

// The candidates in queue order: by insertion up to 20, else a general sort.
void sort_discovery_candidates(std::vector<DiscoveryCandidate>& candidates);

// "start", "next", "back" or "clear-history" on a copy of the document; the
// changed discovery record must pass validate_discovery_preferences. `today`
// is the local date, used only by "start".
Result<PreferencesDocument> apply_discovery_action(const PreferencesDocument& doc,
                                                   const LibraryIds& library_ids,
                                                   std::string_view action, std::uint64_t now,
                                                   std::chrono::year_month_day today);

}  // namespace preferences
