/*
 * Runs the discovery queue by applying one action to a copy of the document and validating the
 * result, so the caller's document stays as it was. Starting a queue collects the games the user
 * has shown interest in, filters and scores the catalogue against them, sorts the candidates and
 * keeps the first twelve. Equal scores are ordered by a hash of date, batch number and game id,
 * which makes a queue repeatable for the same input. Moving on records the game as visited, and
 * that bars it from later queues until the history is cleared.
 */
#include "preferences/discovery_queue.hpp"

#include <algorithm>
#include <cstdio>

#include "catalogue/catalogue.hpp"
#include "catalogue/installer_registry.hpp"
#include "preferences/preferences_validation.hpp"

namespace preferences {
namespace {

constexpr std::size_t INSERTION_SORT_LIMIT = 20;

// A game without a support entry and one whose entry lacks a recipe count alike.
bool has_recipe(std::string_view game_id) {
  const auto* support = catalogue::find_installer_support(game_id);
  return support != nullptr && support->recipe.has_value();
}

bool contains(const std::vector<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Writes to `discovery` only after candidates are found, so each failure leaves the current queue
// untouched. The filters are read from `doc`, the unchanged document.
Status start_queue(Discovery& discovery, const PreferencesDocument& doc,
                   const LibraryIds& library_ids, std::uint64_t now,
                   std::chrono::year_month_day today) {
  // A cursor equal to the length means finished. An empty queue with cursor 0 passes as well.
  if (discovery.cursor < discovery.queue.size())
    return fail("Finish your current queue before starting another.");
  // Tested before adding one: batch 999,999 may still become 1,000,000, the highest value
  // validation accepts.
  if (discovery.batch >= MAX_DISCOVERY_BATCH) return fail("Discovery queue limit reached.");
  const std::uint32_t batch = discovery.batch + 1;
  const std::string seed = discovery_seed(today, batch);
  auto projects = TRY(catalogue::load_bundled_catalogue());
  // Holds pointers into `projects`, which must neither be resized nor go away before scoring is
  // done.
  std::vector<const catalogue::Game*> interest;
  for (const auto& game : projects)
    if (is_interest_project(doc, game)) interest.push_back(&game);
  auto candidates = score_discovery_candidates(projects, doc, library_ids, interest, seed);
  sort_discovery_candidates(candidates);
  if (candidates.empty())
    return fail("No unseen projects match your preferences. Adjust them or reset viewed history.");
  discovery.queue.clear();
  // Fewer than twelve candidates give a shorter queue. The ids are moved out, so `candidates` is
  // spent afterwards.
  for (std::size_t i = 0; i < candidates.size() && i < DISCOVERY_BATCH_SIZE; ++i)
    discovery.queue.push_back(std::move(candidates[i].id));
  discovery.cursor = 0;
  discovery.batch = batch;
  discovery.started_at = now;
  return {};
}

}  // namespace

// The 32-bit FNV-1a hash: each byte is mixed in before the multiplication, and swapping the two
// steps would give different keys. Reading bytes as unsigned char keeps values above 127 from
// being sign-extended.
std::uint32_t fnv1a_32(std::string_view bytes) {
  std::uint32_t hash = 2'166'136'261u;
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 16'777'619u;  // unsigned arithmetic wraps modulo 2^32
  }
  return hash;
}

// Month and day are padded to two digits. The batch number gives a second queue on the same day
// another seed, and so another order among equal scores.
std::string discovery_seed(std::chrono::year_month_day local_date, std::uint32_t batch) {
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(local_date.year()),
                static_cast<unsigned>(local_date.month()), static_cast<unsigned>(local_date.day()));
  return std::string(date) + ":" + std::to_string(batch);
}

bool is_interest_project(const PreferencesDocument& doc, const catalogue::Game& game) {
  if (auto prefs = doc.games.find(game.id); prefs != doc.games.end()) {
    const auto& p = prefs->second;
    if (p.favorite || p.wishlist || p.followed) return true;
  }
  // An activity record alone is not enough; the game must have been launched at least once.
  auto activity = doc.activity.find(game.id);
  return activity != doc.activity.end() && activity->second.launches != 0;
}

bool is_discovery_candidate(const PreferencesDocument& doc, const LibraryIds& library_ids,
                            const catalogue::Game& game) {
  const auto& d = doc.discovery;
  // Only these three flags exclude a game. A favourite or followed one can still be suggested,
  // while a wishlisted one counts as interest but is no candidate.
  if (auto prefs = doc.games.find(game.id); prefs != doc.games.end()) {
    const auto& p = prefs->second;
    if (p.wishlist || p.hidden || p.ignored) return false;
  }
  if (library_ids.contains(game.id)) return false;
  if (contains(d.visited, game.id)) return false;
  if (!d.include_development && game.status != "available") return false;
  if (d.managed_only && !has_recipe(game.id)) return false;
  if (!d.platform.empty() && d.platform != game.original) return false;
  if (contains(d.excluded_genres, game.genre)) return false;
  return true;
}

// Higher score first, then lower key. The id decides when two 32-bit keys collide, so games with
// different ids never compare as equal.
bool discovery_candidate_before(const DiscoveryCandidate& a, const DiscoveryCandidate& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.key != b.key) return a.key < b.key;
  return a.id < b.id;
}

std::vector<DiscoveryCandidate> score_discovery_candidates(
    const std::vector<catalogue::Game>& catalogue, const PreferencesDocument& doc,
    const LibraryIds& library_ids, const std::vector<const catalogue::Game*>& interest,
    std::string_view seed) {
  std::vector<DiscoveryCandidate> out;
  for (const auto& game : catalogue) {
    if (!is_discovery_candidate(doc, library_ids, game)) continue;
    // Scores run from 0 to 58. An available game without a recipe that shares a genre gets 20 + 12
    // = 32. Sharing both genre and original adds 18, less than the 20 for availability or for a
    // recipe alone.
    std::int32_t score = 0;
    if (game.status == "available") score += 20;
    if (has_recipe(game.id)) score += 20;
    const auto shares = [&](auto field) {
      return std::any_of(interest.begin(), interest.end(),
                         [&](const catalogue::Game* other) { return field(*other); });
    };
    // Without the empty test, two games that both lack a genre would count as sharing one.
    if (!game.genre.empty() &&
        shares([&](const catalogue::Game& o) { return o.genre == game.genre; }))
      score += 12;
    if (shares([&](const catalogue::Game& o) { return o.original == game.original; })) score += 6;
    // Depends only on seed and id, not on the game's place in the catalogue.
    const std::uint32_t key = fnv1a_32(std::string(seed) + ":" + game.id);
    out.push_back({score, key, game.id});
  }
  return out;
}

void insert_discovery_candidate_sorted(std::vector<DiscoveryCandidate>& sorted,
                                       DiscoveryCandidate candidate) {
  // Needs `sorted` to be in this same order already. A candidate equal to an existing one goes
  // after it.
  auto at = std::upper_bound(sorted.begin(), sorted.end(), candidate, discovery_candidate_before);
  sorted.insert(at, std::move(candidate));
}

void sort_discovery_candidates(std::vector<DiscoveryCandidate>& candidates) {
  // Both paths use the same comparison, and as it separates different ids, they give the same
  // order for a list without repeated ids.
  if (candidates.size() > INSERTION_SORT_LIMIT) {
    std::sort(candidates.begin(), candidates.end(), discovery_candidate_before);
    return;
  }
  std::vector<DiscoveryCandidate> sorted;
  sorted.reserve(candidates.size());
  for (auto& c : candidates) insert_discovery_candidate_sorted(sorted, std::move(c));
  candidates = std::move(sorted);
}

Result<PreferencesDocument> apply_discovery_action(const PreferencesDocument& doc,
                                                   const LibraryIds& library_ids,
                                                   std::string_view action, std::uint64_t now,
                                                   std::chrono::year_month_day today) {
  PreferencesDocument copy = doc;
  Discovery& d = copy.discovery;
  if (action == "start") {
    TRY(start_queue(d, doc, library_ids, now, today));
  } else if (action == "next") {
    if (d.cursor >= d.queue.size()) return fail("This discovery queue is complete.");
    // Indexing is valid because the test above has ruled out a cursor at or past the end. The
    // reference stays good through the push below, which changes another list.
    const std::string& current = d.queue[static_cast<std::size_t>(d.cursor)];
    // After a step back the game is already recorded, and a second entry would fail the check for
    // repeated projects.
    if (!contains(d.visited, current)) d.visited.push_back(current);
    d.cursor += 1;
  } else if (action == "back") {
    if (d.cursor == 0) return fail("You are at the beginning of this queue.");
    // The visited list is kept, so going back does not make a game eligible again.
    d.cursor -= 1;
  } else if (action == "clear-history") {
    // Emptying the queue along with the cursor lets a new one start at once. The batch number
    // stays, so that queue gets a new seed.
    d.visited.clear();
    d.queue.clear();
    d.cursor = 0;
  } else {
    return fail("Unknown discovery action.");
  }
  // Reached by each action that succeeded; if it fails, the changed copy is dropped.
  TRY(validate_discovery_preferences(d, now));
  return copy;
}

}  // namespace preferences
