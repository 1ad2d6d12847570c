// prepare_original_data and cancel_preparation through the dispatcher, as
// the page calls them: the refusals before the ISO dialog, the dialog
// itself, and the guard taken again once it has answered.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>

#include "commands/core_state.hpp"
#include "core/core.hpp"
#include "support/command_calls.hpp"
#include "support/launch_fixtures.hpp"

namespace {

namespace fs = std::filesystem;

// Answers each dialog with `answer`, after running `during` (what happens
// while the person chooses), and remembers what it asked.
class AnsweringDialogs final : public platform::Dialogs {
 public:
  std::optional<fs::path> show(platform::DialogKind kind,
                               const platform::DialogOptions& options) override {
    std::lock_guard lock(mutex);
    asked.push_back({kind, options});
    if (during) during();
    return answer;
  }
  std::mutex mutex;
  std::optional<fs::path> answer;
  std::function<void()> during;
  std::vector<std::pair<platform::DialogKind, platform::DialogOptions>> asked;
};

class PreparationCommands : public ::testing::Test {
 protected:
  PreparationCommands()
      : application({.host = nullptr, .opener = nullptr, .dialogs = &dialogs, .context = nullptr}),
        store(runtime::make_shared_store(test_support::make_test_core(scratch / "data"))) {
    application.states().put(commands::STORE_STATE, store);
  }

  std::string call(const std::string& command, const std::string& game_id) {
    return test_support::call_command(application, command, R"({"gameId":")" + game_id + R"("})");
  }

  test_support::ScratchFolder scratch;
  AnsweringDialogs dialogs;
  commands::Application application;
  commands::SharedCore store;
};

TEST_F(PreparationCommands, RefusalsBeforeTheDialogShowNone) {
  (*store->lock())->running_games.edit()["jak-ii-opengoal"] = {};
  struct Case {
    std::string game_id;
    std::string reply;
  };
  const Case cases[] = {
      {"zelda64", "!This project selects its original files through its own setup interface."},
      {"doom-snes-recompiled",
       "!This project selects its original files through its own setup interface."},
      {"jak-ii-opengoal", "!Close the tracked game before changing its files."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("prepare_original_data", c.game_id), c.reply) << c.game_id;
  }
  EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(PreparationCommands, TheIsoDialogAndItsAnswers) {
  // Dismissed: null, nothing else.
  EXPECT_EQ(call("prepare_original_data", "jak-and-daxter-opengoal"), "null");
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].first, platform::DialogKind::open_file);
  EXPECT_EQ(dialogs.asked[0].second.title, "Choose your original PS2 ISO for OpenGOAL");
  ASSERT_EQ(dialogs.asked[0].second.filters.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].second.filters[0].name, "PS2 disc image");
  EXPECT_EQ(dialogs.asked[0].second.filters[0].extensions, std::vector<std::string>{"iso"});

  // An address of another scheme is no local file.
  dialogs.answer = fs::path("sftp://host/game.iso");
  EXPECT_EQ(call("prepare_original_data", "jak-and-daxter-opengoal"), "!Choose a local ISO file.");

  // A game launched while the dialog was open: the guard runs again.
  test_support::write_file(scratch / "game.iso", "");
  dialogs.answer = scratch / "game.iso";
  dialogs.during = [this] {
    (*store->lock())->running_games.edit()["jak-and-daxter-opengoal"] = {};
  };
  EXPECT_EQ(call("prepare_original_data", "jak-and-daxter-opengoal"),
            "!Close the tracked game before changing its files.");
  EXPECT_TRUE((*store->lock())->running_preparations.empty());
}

TEST_F(PreparationCommands, CancellingWithoutARunningPreparation) {
  EXPECT_EQ(call("cancel_preparation", "jak-and-daxter-opengoal"),
            "!Preparation has already ended.");
}

}  // namespace
