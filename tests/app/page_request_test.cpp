// Every page request is answered exactly once, whatever throws on its way:
// the work that follows every command, the clean-up of its arguments, any
// allocation of the request's thread; a command that throws while it holds
// the Core leaves the Core as it was and usable, but for what it saved:
// memory keeps what the disk holds.
#include "app/page_request.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/load_core_documents.hpp"
#include "commands/core_state.hpp"
#include "commands/dispatch_command.hpp"
#include "commands/maintenance_ticker.hpp"
#include "core/core.hpp"
#include "json/reader.hpp"
#include "notifications/notice_refresh.hpp"
#include "runtime/state_version.hpp"
#include "support/core_fixtures.hpp"
#include "support/failing_allocations.hpp"
#include "support/fake_clock.hpp"
#include "support/faulty_commands.hpp"
#include "support/hang_guard.hpp"

namespace {

using test_support::SAVED_EDIT;
using test_support::SAVED_EDIT_ASYNC;
using test_support::THROWS_AFTER_SAVE;
using test_support::THROWS_HOLDING_CORE;
using test_support::THROWS_HOLDING_CORE_ASYNC;

std::string stopped(std::string_view command) {
  return "!Command " + std::string(command) + " stopped unexpectedly.";
}

// What one request was answered ("!" and the text for a failure), gathered
// until nothing holds its reply any more: then no answer can come later.
class AnswerLog {
 public:
  AnswerLog() = default;
  AnswerLog(const AnswerLog&) = delete;
  AnswerLog& operator=(const AnswerLog&) = delete;

  platform::PageReply reply() {
    std::shared_ptr<void> held(nullptr, [this](void*) {
      std::lock_guard lock(mutex_);
      let_go_ = true;
      changed_.notify_all();
    });
    return [this, held](Result<runtime::ReplyText> reply) {
      // Disarmed first: what the thread frees after the answer must not fail
      // (a JSON value with members allocates as it is destroyed, where no
      // exception may leave).
      const bool failed = test_support::stop_failing_allocations();
      std::lock_guard lock(mutex_);
      failed_allocation_ = failed_allocation_ || failed;
      answers_.push_back(reply ? reply->str() : "!" + reply.error());
    };
  }

  // Every answer, once the reply's last copy has gone.
  std::vector<std::string> answers() {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, test_support::hang_deadline(), [this] { return let_go_; });
    if (!let_go_) answers_.push_back("(the reply is still held)");
    return answers_;
  }
  // Whether an allocation armed on the thread that answered has failed.
  bool failed_allocation() {
    std::lock_guard lock(mutex_);
    return failed_allocation_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> answers_;  // guarded by mutex_
  bool failed_allocation_ = false;    // guarded by mutex_
  bool let_go_ = false;               // guarded by mutex_
};

class PageRequests : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::register_faulty_commands(); }

  PageRequests() {
    clock.set_unix_millis(1'750'000'000'000);
    app::CoreLoadOptions options;
    options.clock = &clock;
    options.achievement_registry = &test_support::test_achievement_registry();
    auto core = app::load_core_documents(folder.path(), options);
    if (!core) throw std::runtime_error(core.error());
    store = runtime::make_shared_store(std::move(*core));
    application.states().put(commands::STORE_STATE, store);
  }

  // The answers of one request through the entry both hosts use.
  std::vector<std::string> page(std::string_view command, std::string_view arguments = "{}") {
    AnswerLog log;
    app::handle_page_request(application, {}, {std::string(command), *json::parse(arguments)},
                             log.reply());
    return log.answers();
  }

  json::Value state() {
    const auto answers = page("snapshot");
    if (answers.size() != 1 || answers[0].starts_with('!'))
      throw std::runtime_error("no state: " + answers.at(0));
    return *json::parse(answers[0]);
  }

  std::string notes() {
    auto core = store->lock();
    if (!core) throw std::runtime_error(core.error());
    const auto& games = (*core)->preferences.document->games;
    const auto game = games.find("zelda64");
    return game == games.end() ? "" : game->second.notes;
  }
  // The notes preferences-v1.json holds (none before its first save).
  std::string saved_notes() {
    const std::string text = folder.read("preferences-v1.json");
    if (text.empty()) return "";
    const auto document = json::parse(text);
    if (!document) throw std::runtime_error(document.error());
    const auto& games = document->at("games");
    return games.contains("zelda64") ? games.at("zelda64").value("notes", "") : "";
  }
  // Whether the notices were derived from the documents as they stand, and
  // whether the maintenance ticker's next pass would have work.
  bool notices_current() {
    auto core = store->lock();
    if (!core) throw std::runtime_error(core.error());
    return (*core)->notices_derived_from_version == notifications::notice_sources_version(**core);
  }
  bool ticker_idle() {
    auto core = store->lock();
    if (!core) throw std::runtime_error(core.error());
    return commands::maintenance_idle(**core);
  }

  test_support::DataFolderFixture folder;
  test_support::FakeClock clock;
  commands::SharedCore store;
  commands::Application application{{}};
};

std::string edit_arguments(std::string_view notes, bool fail_after) {
  return R"({"gameId":"zelda64","notes":")" + std::string(notes) + R"(","failAfter":)" +
         (fail_after ? "true" : "false") + "}";
}

// The first allocation after the body is the notice refresh's, which runs
// after every command and derives anew from the saved edit. The edit is
// made and saved, so the command answers its own result; the notices are
// derived at the next chance (here the maintenance ticker's next pass).
TEST_F(PageRequests, ANoticeRefreshThatThrowsAnswersTheCommandsResultAndRefreshesLater) {
  for (const auto command : {SAVED_EDIT, SAVED_EDIT_ASYNC}) {
    SCOPED_TRACE(command);
    const std::string saved = "kept by " + std::string(command);
    AnswerLog log;
    app::handle_page_request(application, {},
                             {std::string(command), *json::parse(edit_arguments(saved, true))},
                             log.reply());
    EXPECT_EQ(log.answers(), std::vector<std::string>{"true"});
    EXPECT_TRUE(log.failed_allocation());
    EXPECT_EQ(notes(), saved);
    EXPECT_EQ(saved_notes(), saved);
    EXPECT_EQ(state()["preferences"]["games"]["zelda64"]["notes"], saved);
    EXPECT_FALSE(notices_current());
    EXPECT_FALSE(ticker_idle()) << "the ticker wakes for the refresh";
    ASSERT_TRUE(commands::run_maintenance_pass(*store, clock, clock));
    EXPECT_TRUE(notices_current());
  }
}

// What a command saved before it threw stays in memory as on the disk; the
// rest of its change is put back.
TEST_F(PageRequests, ACommandThatThrowsAfterItsSaveKeepsWhatItSaved) {
  EXPECT_EQ(page(THROWS_AFTER_SAVE, R"({"gameId":"zelda64","notes":"saved, then a fault"})"),
            std::vector<std::string>{stopped(THROWS_AFTER_SAVE)});
  EXPECT_EQ(saved_notes(), "saved, then a fault");
  EXPECT_EQ(notes(), "saved, then a fault");
  const auto shown = state();
  EXPECT_EQ(shown["preferences"]["games"]["zelda64"]["notes"], "saved, then a fault");
  EXPECT_NE(shown["warning"], "Never kept.");
  EXPECT_FALSE(store->poisoned());
}

// A key the page repeats is cleaned up before anything else; when that
// throws, the command never runs.
TEST_F(PageRequests, ArgumentCleanUpThatThrowsAnswersOnceWithTheSentence) {
  for (const auto command : {SAVED_EDIT, SAVED_EDIT_ASYNC}) {
    SCOPED_TRACE(command);
    AnswerLog log;
    platform::PageRequest request{
        std::string(command),
        *json::parse(
            R"({"gameId":"zelda64","notes":"x","notes":"never saved","failAfter":false})")};
    auto reply = log.reply();
    test_support::fail_allocation(1);
    EXPECT_TRUE(commands::dispatch_command(application, std::move(request), std::move(reply)));
    (void)test_support::stop_failing_allocations();
    EXPECT_EQ(log.answers(), std::vector<std::string>{stopped(command)});
    EXPECT_TRUE(log.failed_allocation());
    EXPECT_EQ(notes(), "");
  }
}

TEST_F(PageRequests, ACommandThatThrowsHoldingTheCoreLeavesItAsItWasAndUsable) {
  for (const auto command : {THROWS_HOLDING_CORE, THROWS_HOLDING_CORE_ASYNC}) {
    SCOPED_TRACE(command);
    const auto before = state();
    EXPECT_EQ(page(command), std::vector<std::string>{stopped(command)});
    EXPECT_EQ(state(), before);
    {
      auto core = store->lock();
      ASSERT_TRUE(core) << core.error();
      EXPECT_FALSE((*core)->community_session);
      EXPECT_EQ((*core)->automatic_progress.sync_backoff_seconds, 30u);
      EXPECT_TRUE((*core)->running_games.empty());
    }
    EXPECT_EQ(page(SAVED_EDIT, edit_arguments("after the fault", false)),
              std::vector<std::string>{"true"});
    EXPECT_EQ(state()["preferences"]["games"]["zelda64"]["notes"], "after the fault");
  }
  EXPECT_FALSE(store->poisoned());
}

// The way the fault was found: one allocation of the request's thread failed
// at a time, each in turn, until the request runs without meeting its
// failure. Every request is answered once, with its reply or the sentence,
// and memory holds the notes the disk holds, whichever allocation failed.
TEST_F(PageRequests, EveryRequestIsAnsweredOnceWhicheverAllocationFails) {
  struct Case {
    std::string_view command, arguments, reply;
  };
  const std::string thrown = stopped(THROWS_AFTER_SAVE);
  const Case cases[] = {
      {SAVED_EDIT, R"({"gameId":"zelda64","notes":"a","notes":"b","failAfter":false})", "true"},
      {SAVED_EDIT_ASYNC, R"({"gameId":"zelda64","notes":"c","failAfter":false})", "true"},
      {THROWS_AFTER_SAVE, R"({"gameId":"zelda64","notes":"d"})", thrown},
      {"snapshot", R"({"includeReleases":false})", ""},
      {"no_such_command", "{}", "!Command no_such_command not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    int failures = 0;
    for (std::uint64_t nth = 1;; ++nth) {
      SCOPED_TRACE(nth);
      AnswerLog log;
      platform::PageRequest request{std::string(c.command), *json::parse(c.arguments)};
      auto reply = log.reply();
      // A new version: the poll is made afresh rather than answered held.
      (void)runtime::next_state_version();
      test_support::fail_allocation(nth);
      app::handle_page_request(application, {}, std::move(request), std::move(reply));
      const bool failed = test_support::stop_failing_allocations() || log.failed_allocation();
      const auto answers = log.answers();
      ASSERT_EQ(answers.size(), 1u) << ::testing::PrintToString(answers);
      EXPECT_EQ(notes(), saved_notes());
      const bool replied = c.reply.empty() ? !answers[0].starts_with('!') : answers[0] == c.reply;
      if (!failed) {
        EXPECT_TRUE(replied) << answers[0];
        break;
      }
      ++failures;
      if (!replied) {
        EXPECT_EQ(answers[0], stopped(c.command));
      }
    }
    EXPECT_GT(failures, 0);
  }
  EXPECT_EQ(page(SAVED_EDIT, edit_arguments("still works", false)),
            std::vector<std::string>{"true"});
  EXPECT_EQ(state()["preferences"]["games"]["zelda64"]["notes"], "still works");
}

}  // namespace
