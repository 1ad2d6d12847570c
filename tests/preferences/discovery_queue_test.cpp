// The discovery queue over the embedded catalogue and installer registry:
// the hash, the seed, the filters, the scores and every action.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "catalogue/catalogue.hpp"
#include "catalogue/installer_registry.hpp"
#include "platform/local_time.hpp"
#include "preferences/discovery_queue.hpp"
#include "support/scoped_variable.hpp"

namespace {

using namespace preferences;
using namespace std::chrono;

constexpr std::uint64_t NOW = 1'800'000'000'000;
const year_month_day TODAY{year{2026}, month{12}, day{14}};

// Turns either result into one string, so a single comparison checks both that an action succeeded
// and the exact refusal. It works because none of the expected refusal texts is "ok".
std::string outcome(const Result<PreferencesDocument>& r) {
  return r ? std::string("ok") : r.error();
}

std::vector<catalogue::Game> projects() {
  auto all = catalogue::load_bundled_catalogue();
  EXPECT_TRUE(all.has_value());
  return all ? *all : std::vector<catalogue::Game>{};
}

std::vector<std::string> all_ids() {
  std::vector<std::string> ids;
  for (const auto& g : projects()) ids.push_back(g.id);
  return ids;
}

bool has_recipe(const std::string& id) {
  const auto* s = catalogue::find_installer_support(id);
  return s && s->recipe;
}

// The empty string must give the starting value of FNV-1a, since no byte is mixed in. If the \xff
// byte were widened as a signed char it would become 0xffffffff and disturb the upper bits. The
// last vector has the form used for candidate keys: the seed, a colon and the project id.
TEST(DiscoveryHash, Fnv1aVectors) {
  EXPECT_EQ(fnv1a_32(""), 0x811c9dc5u);
  EXPECT_EQ(fnv1a_32("a"), 0xe40c292cu);
  EXPECT_EQ(fnv1a_32("foobar"), 0xbf9cf968u);
  EXPECT_EQ(fnv1a_32("\xff"), 0x7a0b824eu);  // bytes are taken unsigned
  EXPECT_EQ(fnv1a_32("2026-12-14:2:zelda64"), 0x1025fa75u);
}

TEST(DiscoverySeed, LocalDateAndBatch) {
  EXPECT_EQ(discovery_seed(TODAY, 2), "2026-12-14:2");
  EXPECT_EQ(discovery_seed(year_month_day{year{2027}, month{1}, day{5}}, 1'000'000),
            "2027-01-05:1000000");
}

// The system zone as TZ names it, restored afterwards.
class ZoneFromTz {
 public:
  explicit ZoneFromTz(const char* tz) : tz_(std::in_place, "TZ", tz) { ::tzset(); }
  ~ZoneFromTz() {
    // The variable has to be restored before tzset, or the C library would keep the test's zone.
    // Members are destroyed only after the destructor body, so a plain member would be restored
    // too late; the optional lets it be dropped here.
    tz_.reset();
    ::tzset();
  }

 private:
  std::optional<test_support::ScopedVariable> tz_;
};

TEST(DiscoverySeed, TheLocalDayStartsAtLocalMidnight) {
  const ZoneFromTz zone("UTC-02:00");  // POSIX form: two hours east of UTC
  const auto& local = platform::local_time_zone();
  const auto at = [](int h, int m) {
    return sys_days{year{2026} / 12 / 14} + hours{h} + minutes{m};
  };
  // 22:00 UTC on the 14th is already midnight of the 15th here.
  EXPECT_EQ(discovery_seed(local.to_local(at(21, 59)).date, 1), "2026-12-14:1");
  EXPECT_EQ(discovery_seed(local.to_local(at(22, 0)).date, 1), "2026-12-15:1");
  // Adding 23:59 to 22:00 UTC gives 21:59 UTC on the 15th, which is 23:59 here, the last minute of
  // the same local day.
  EXPECT_EQ(discovery_seed(local.to_local(at(22, 0) + hours{23} + minutes{59}).date, 1),
            "2026-12-15:1");

  // The same local day and batch give the same queue at both ends of the day.
  const auto doc = default_preferences_document();
  auto first = apply_discovery_action(doc, {}, "start", NOW, local.to_local(at(22, 0)).date);
  auto last = apply_discovery_action(doc, {}, "start", NOW,
                                     local.to_local(at(22, 0) + hours{23} + minutes{59}).date);
  ASSERT_TRUE(first && last);
  EXPECT_EQ(first->discovery.queue, last->discovery.queue);
}

// start counts the batch up and hashes with the new number, so a new document ends at batch 1 and
// its queue is compared with the seed ending in ":1".
TEST(DiscoveryStart, NewDocumentGetsTheTopTwelveInQueueOrder) {
  const auto doc = default_preferences_document();
  auto started = apply_discovery_action(doc, {}, "start", NOW, TODAY);
  ASSERT_TRUE(started) << started.error();
  const auto& d = started->discovery;
  EXPECT_EQ(d.queue.size(), 12u);
  EXPECT_EQ(d.cursor, 0u);
  EXPECT_EQ(d.batch, 1u);
  EXPECT_EQ(d.started_at, NOW);
  EXPECT_TRUE(d.visited.empty());

  // The queue is the head of the candidates ordered by score, key, id.
  auto candidates = score_discovery_candidates(projects(), doc, {}, {}, "2026-12-14:1");
  // The count pins the bundled catalogue: another project that passes the default filters changes
  // it, and this number has to follow.
  ASSERT_EQ(candidates.size(), 50u);
  for (const auto& c : candidates) {
    EXPECT_EQ(c.key, fnv1a_32("2026-12-14:1:" + c.id));
    const auto game = *catalogue::find_catalogue_project(c.id);
    // With no interest projects only two terms remain, 20 for being available and 20 for having a
    // recipe, so a score here is 0, 20 or 40.
    EXPECT_EQ(c.score, (game.status == "available" ? 20 : 0) + (has_recipe(c.id) ? 20 : 0));
  }
  std::sort(candidates.begin(), candidates.end(), discovery_candidate_before);
  for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(d.queue[i], candidates[i].id) << i;

  // Another day or batch gives the same scores other keys.
  auto tomorrow =
      apply_discovery_action(doc, {}, "start", NOW, year_month_day{year{2026}, month{12}, day{15}});
  ASSERT_TRUE(tomorrow);
  EXPECT_NE(tomorrow->discovery.queue, d.queue);
}

// The order is higher score first, then lower key, then smaller id. Here 58 and 40 lead, the three
// with 20 follow as key 1, then key 5 with "a" before "b", and 0 comes last. The id settles the
// last tie, so the unstable std::sort can have only one result and both sorts must agree on it.
TEST(DiscoverySort, InsertionMatchesTheGeneralSort) {
  std::vector<DiscoveryCandidate> list = {{20, 5, "b"}, {40, 9, "c"},   {20, 5, "a"},
                                          {20, 1, "z"}, {58, 100, "y"}, {0, 0, "x"}};
  auto by_sort = list;
  std::sort(by_sort.begin(), by_sort.end(), discovery_candidate_before);
  sort_discovery_candidates(list);
  EXPECT_EQ(list, by_sort);
  const std::vector<std::string> order = {"y", "c", "z", "a", "b", "x"};
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(list[i].id, order[i]);
}

// The single favourite openmw is the whole interest list. A candidate gains 12 when it shares its
// genre and 6 when it shares its original, so devilutionx gets 18 above its base and
// the-force-engine 6. An available project with a recipe that shares both reaches 40 + 18 = 58.
TEST(DiscoveryScore, InterestSharesGenreAndOriginal) {
  auto doc = default_preferences_document();
  doc.games["openmw"].favorite = true;  // PC, Role-playing, available
  const auto all = projects();
  // These pointers refer to elements of all, so that vector must stay unchanged while interest is
  // in use.
  std::vector<const catalogue::Game*> interest;
  for (const auto& g : all)
    if (is_interest_project(doc, g)) interest.push_back(&g);
  ASSERT_EQ(interest.size(), 1u);
  auto candidates = score_discovery_candidates(all, doc, {}, interest, "s");
  const auto score_of = [&](const std::string& id) {
    for (const auto& c : candidates)
      if (c.id == id) return c.score;
    // No score built from these terms is negative, so -1 marks a project that was filtered out and
    // cannot match an expected value.
    return -1;
  };
  const auto base = [](const std::string& id) {
    const auto g = *catalogue::find_catalogue_project(id);
    return (g.status == "available" ? 20 : 0) + (has_recipe(id) ? 20 : 0);
  };
  EXPECT_EQ(score_of("openmw"), base("openmw") + 12 + 6);            // its own genre and original
  EXPECT_EQ(score_of("devilutionx"), base("devilutionx") + 12 + 6);  // PC, Role-playing
  EXPECT_EQ(score_of("the-force-engine"), base("the-force-engine") + 6);  // PC, Shooter
  EXPECT_EQ(score_of("dragon-warrior-iv-nes-recomp"), base("dragon-warrior-iv-nes-recomp") + 12);
  EXPECT_EQ(score_of("zelda64"), base("zelda64"));

  // Activity with a launch is interest; without one it is not.
  auto played = default_preferences_document();
  // Indexing creates the activity entry, so the first check covers an entry that exists with zero
  // launches rather than a missing one.
  played.activity["zelda64"].launches = 0;
  EXPECT_FALSE(is_interest_project(played, *catalogue::find_catalogue_project("zelda64")));
  played.activity["zelda64"].launches = 1;
  EXPECT_TRUE(is_interest_project(played, *catalogue::find_catalogue_project("zelda64")));
}

TEST(DiscoveryFilter, ExclusionsAndFilters) {
  const auto zelda = *catalogue::find_catalogue_project("zelda64");
  const auto doom = *catalogue::find_catalogue_project("doom-snes-recompiled");  // development
  // Each row starts from a fresh default document, applies one change and names the verdict, so no
  // row depends on another. The lambdas capture nothing, which lets them convert to the plain
  // function pointer. Favourites stay candidates, while the wishlist, hidden, ignored and visited
  // marks exclude; platform names must match in case as well.
  const struct {
    const char* label;
    void (*change)(PreferencesDocument&);
    const catalogue::Game* game;
    bool in_library;
    bool candidate;
  } cases[] = {
      {"plain", [](auto&) {}, &zelda, false, true},
      {"in library", [](auto&) {}, &zelda, true, false},
      {"wishlisted", [](auto& d) { d.games["zelda64"].wishlist = true; }, &zelda, false, false},
      {"hidden", [](auto& d) { d.games["zelda64"].hidden = true; }, &zelda, false, false},
      {"ignored", [](auto& d) { d.games["zelda64"].ignored = true; }, &zelda, false, false},
      {"favourite", [](auto& d) { d.games["zelda64"].favorite = true; }, &zelda, false, true},
      {"visited", [](auto& d) { d.discovery.visited = {"zelda64"}; }, &zelda, false, false},
      {"development shown", [](auto&) {}, &doom, false, true},
      {"development left out", [](auto& d) { d.discovery.include_development = false; }, &doom,
       false, false},
      {"platform matches", [](auto& d) { d.discovery.platform = "Nintendo 64"; }, &zelda, false,
       true},
      {"platform differs", [](auto& d) { d.discovery.platform = "nintendo 64"; }, &zelda, false,
       false},
      {"genre excluded", [](auto& d) { d.discovery.excluded_genres = {"Adventure"}; }, &zelda,
       false, false},
  };
  for (const auto& c : cases) {
    auto doc = default_preferences_document();
    c.change(doc);
    LibraryIds library;
    if (c.in_library) library.insert(c.game->id);
    EXPECT_EQ(is_discovery_candidate(doc, library, *c.game), c.candidate) << c.label;
  }
  auto managed = default_preferences_document();
  managed.discovery.managed_only = true;
  for (const auto& g : projects())
    EXPECT_EQ(is_discovery_candidate(managed, {}, g), has_recipe(g.id)) << g.id;
}

TEST(DiscoveryStart, EverythingExcludedChangesNothing) {
  auto doc = default_preferences_document();
  LibraryIds library;
  for (const auto& id : all_ids()) library.insert(id);
  // The batch is below the limit and the queue is empty, so start is refused only because the
  // library leaves no candidate.
  doc.discovery.batch = 4;
  auto started = apply_discovery_action(doc, library, "start", NOW, TODAY);
  EXPECT_EQ(outcome(started),
            "No unseen projects match your preferences. Adjust them or reset viewed history.");
}

// One action on a discovery state: the text, or the state it leads to.
struct Step {
  const char* label;
  std::vector<std::string> queue;
  // Index of the current project in the queue. It ranges from 0 to the queue's size, and the size
  // itself means the queue is complete.
  std::uint64_t cursor;
  std::vector<std::string> visited;
  std::uint32_t batch;
  const char* action;
  std::string text;  // "ok" or the refusal
  // Refused steps leave these two at their defaults, since the loop moves on before reading them.
  std::uint64_t cursor_after = 0;
  std::vector<std::string> visited_after = {};
};

TEST(DiscoveryActions, Matrix) {
  const std::vector<std::string> q = {"zelda64", "openmw", "shipwright"};
  // next adds the current project to visited unless it is already there and moves the cursor on;
  // back only moves the cursor and keeps the visit. An empty queue has cursor 0 equal to size 0
  // and so counts as complete. Actions are compared with case, so "Start" is unknown.
  const Step steps[] = {
      {"start while unfinished",
       q,
       2,
       {},
       1,
       "start",
       "Finish your current queue before starting another."},
      {"start at the batch limit", q, 3, {}, 1'000'000, "start", "Discovery queue limit reached."},
      {"next", q, 0, {}, 1, "next", "ok", 1, {"zelda64"}},
      {"next onto the last",
       q,
       2,
       {"zelda64", "openmw"},
       1,
       "next",
       "ok",
       3,
       {"zelda64", "openmw", "shipwright"}},
      {"next when complete", q, 3, {}, 1, "next", "This discovery queue is complete."},
      {"next on an empty queue", {}, 0, {}, 0, "next", "This discovery queue is complete."},
      {"next over a visited one", q, 0, {"zelda64"}, 1, "next", "ok", 1, {"zelda64"}},
      {"back", q, 2, {"zelda64"}, 1, "back", "ok", 1, {"zelda64"}},
      {"back at the start", q, 0, {}, 1, "back", "You are at the beginning of this queue."},
      {"clear history", q, 1, {"zelda64"}, 7, "clear-history", "ok", 0, {}},
      {"unknown", q, 1, {}, 1, "Start", "Unknown discovery action."},
      {"empty action", q, 1, {}, 1, "", "Unknown discovery action."},
  };
  for (const auto& s : steps) {
    auto doc = default_preferences_document();
    doc.discovery.queue = s.queue;
    doc.discovery.cursor = s.cursor;
    doc.discovery.visited = s.visited;
    doc.discovery.batch = s.batch;
    auto after = apply_discovery_action(doc, {}, s.action, NOW, TODAY);
    ASSERT_EQ(outcome(after), s.text) << s.label;
    if (!after) continue;
    EXPECT_EQ(after->discovery.cursor, s.cursor_after) << s.label;
    EXPECT_EQ(after->discovery.visited, s.visited_after) << s.label;
    // No row starts a queue successfully, so the batch must come through unchanged, even when the
    // history is cleared at batch 7.
    EXPECT_EQ(after->discovery.batch, s.batch) << s.label;
    EXPECT_EQ(after->discovery.queue,
              std::string(s.action) == "clear-history" ? std::vector<std::string>{} : s.queue)
        << s.label;
  }
}

TEST(DiscoveryActions, TheLastBatchAndClearedHistory) {
  auto doc = default_preferences_document();
  doc.discovery.batch = 999'999;
  auto started = apply_discovery_action(doc, {}, "start", NOW, TODAY);
  ASSERT_TRUE(started) << started.error();
  // The limit is inclusive: 999,999 may still grow to 1,000,000, and only the start after that is
  // refused.
  EXPECT_EQ(started->discovery.batch, 1'000'000u);
  auto finished = *started;
  // Moving the cursor to the end completes the queue; otherwise start could be refused for the
  // unfinished queue instead of the limit.
  finished.discovery.cursor = finished.discovery.queue.size();
  EXPECT_EQ(outcome(apply_discovery_action(finished, {}, "start", NOW, TODAY)),
            "Discovery queue limit reached.");

  // Clearing keeps the batch count, so the next queue is the next batch.
  auto doc5 = default_preferences_document();
  doc5.discovery.batch = 5;
  doc5.discovery.visited = {"zelda64"};
  doc5.discovery.queue = {"zelda64"};
  doc5.discovery.cursor = 1;
  auto cleared = apply_discovery_action(doc5, {}, "clear-history", NOW, TODAY);
  ASSERT_TRUE(cleared);
  auto next = apply_discovery_action(*cleared, {}, "start", NOW, TODAY);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->discovery.batch, 6u);
  EXPECT_EQ(next->discovery.queue.size(), 12u);
  // The cleared project may be suggested again.
  auto fresh = default_preferences_document();
  fresh.discovery.batch = 5;
  EXPECT_EQ(next->discovery.queue,
            apply_discovery_action(fresh, {}, "start", NOW, TODAY)->discovery.queue);
}

TEST(DiscoveryActions, VisitedListIsFullAtAThousand) {
  auto doc = default_preferences_document();
  const auto ids = all_ids();
  // 1,000 entries (the limit check comes before the repeat check), none of
  // them the queue's project.
  for (std::size_t i = 0; doc.discovery.visited.size() < 1'000; ++i)
    if (ids[i % ids.size()] != "zelda64") doc.discovery.visited.push_back(ids[i % ids.size()]);
  // The cursor is still 0, so next would add zelda64 as entry 1,001.
  doc.discovery.queue = {"zelda64"};
  EXPECT_EQ(outcome(apply_discovery_action(doc, {}, "next", NOW, TODAY)),
            "Invalid discovery preferences.");
  auto cleared = apply_discovery_action(doc, {}, "clear-history", NOW, TODAY);
  ASSERT_TRUE(cleared) << cleared.error();
  EXPECT_TRUE(cleared->discovery.visited.empty());
}

}  // namespace
