#pragma once
// The library and game commands driven through the dispatcher, as the page
// calls them: an application over a Core in a scratch data folder, with
// dialogs answered from a list, and an executable to import beside it.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/application.hpp"
#include "commands/core_state.hpp"
#include "core/core.hpp"
#include "platform/dialogs.hpp"
#include "support/command_calls.hpp"
#include "support/launch_fixtures.hpp"

namespace test_support {

// Answers dialogs from a list and remembers what each one asked.
class ListedDialogs final : public platform::Dialogs {
 public:
  std::optional<std::filesystem::path> show(platform::DialogKind kind,
                                            const platform::DialogOptions& options) override {
    std::lock_guard lock(mutex);
    asked.push_back({kind, options});
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::mutex mutex;
  std::deque<std::optional<std::filesystem::path>> answers;
  std::vector<std::pair<platform::DialogKind, platform::DialogOptions>> asked;
};

class LibraryCommandsFixture : public ::testing::Test {
 protected:
  LibraryCommandsFixture()
      : application({.host = nullptr, .opener = nullptr, .dialogs = &dialogs, .context = nullptr}),
        store(runtime::make_shared_store(make_test_core(scratch / "data"))) {
    application.states().put(commands::STORE_STATE, store);
    write_file(scratch / "Game.exe", pe_bytes(64));
  }

  // The reply JSON, or "!" followed by the failure text.
  std::string call(const std::string& command, std::string_view arguments) {
    return call_command(application, command, arguments);
  }

  std::string import_custom(const std::filesystem::path& picked,
                            const std::string& title = "My Game") {
    dialogs.answers.push_back(picked);
    const auto reply = call("import_executable", R"({"title":")" + title + R"("})");
    return reply;
  }

  std::string only_game_id() {
    auto core = store->lock();
    EXPECT_EQ((*core)->library.entries.size(), 1u);
    return (*core)->library.entries.begin()->first;
  }

  ScratchFolder scratch;
  ListedDialogs dialogs;
  commands::Application application;
  commands::SharedCore store;
};

}  // namespace test_support
