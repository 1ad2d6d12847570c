#pragma once
// A Core with online features on, a fake clock, and the web service played
// by a fake on 127.0.0.1 for the length of one test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "commands/core_state.hpp"
#include "core/core.hpp"
#include "hub/collectibles_request.hpp"
#include "support/fake_clock.hpp"
#include "support/fake_web_service.hpp"

namespace hub_test {

inline const std::string TOKEN_A(64, 'a');
inline const std::string TOKEN_B = std::string(63, 'b') + "0";
inline const std::string CODE_A(64, '1');
inline const std::string CODE_B(64, '2');

// The hub's request to the collectibles account, which the hub registers for
// the progress sync; a test of the sync hands it over itself.
inline constexpr auto send_collectibles = &hub::send_collectibles_request;

inline commands::SharedCore online_core(bool offline = false) {
  runtime::Core core;
  core.preferences.document.edit().settings.offline = offline;
  return std::make_shared<commands::CoreStore>(std::move(core));
}

class HubTest : public ::testing::Test {
 protected:
  void set_offline(bool offline) {
    (*store->lock())->preferences.document.edit().settings.offline = offline;
  }
  // A session of `target` (the test's own Core unless named) that expires
  // `seconds` after the fake clock's present.
  void hold_session(const commands::SharedCore& target, const std::string& token,
                    std::int64_t seconds = 3600) {
    (*target->lock())->community_session =
        hub::CommunitySession{token, clock.monotonic_now() + std::chrono::seconds(seconds)};
  }
  void hold_session(const std::string& token, std::int64_t seconds = 3600) {
    hold_session(store, token, seconds);
  }
  std::optional<hub::CommunitySession> session() { return (*store->lock())->community_session; }
  void poison() { store->poison(); }

  test_support::FakeWebService service;
  test_support::WebServiceRoute route{service, std::chrono::seconds(10)};
  commands::SharedCore store = online_core();
  test_support::FakeClock clock;
};

}  // namespace hub_test
