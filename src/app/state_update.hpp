#pragma once
// How a page is kept current: it holds the state at a version of one run of
// the launcher and asks `snapshot` for what moved since (`holds`). The reply
// is the update document
//
//   {"run":R,"version":V,"since":null,"state":STATE}      the whole state
//   {"run":R,"version":V,"since":H,"changes":[STEPS]}     what moved since H
//
// where STATE is the state document and STEPS are those of
// state_changes.hpp, to apply in order to the state the page holds at H. The
// page then holds the state at V. The Core keeps the states it last sent
// (what each page then holds) and answers the whole state to a page whose
// state it no longer keeps, holds nothing, or was sent by another run; a
// page that holds the newest state is answered without the Core's lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/page_state.hpp"
#include "json/record.hpp"
#include "platform/clock.hpp"
#include "runtime/reply_text.hpp"
#include "runtime/store.hpp"

namespace app {

// What a page says it holds; `{}` for nothing.
struct StateHolding {
  std::string run;
  std::uint64_t version = 0;
};

// This run of the launcher, as update documents name it: a page that holds a
// state of another run (a launcher started again under it) is sent the whole.
const std::string& state_run();

// The states last sent, newest last, each what a page holds once it has
// applied the reply.
class SentStates {
 public:
  // Enough for the page of the window, or a few tabs of the loopback host,
  // each with a read on its way while a newer one is kept.
  static constexpr std::size_t KEPT = 8;

  std::shared_ptr<const PageState> find(std::uint64_t version) const;
  // Two pages at the same version may hold different release maps: the
  // state kept then knows none.
  void keep(std::shared_ptr<const PageState> state);

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<const PageState>> kept_;
};

// The one the program's hosts share.
SentStates& sent_states();

// The command body with `holds`: the update document for a page that holds
// that state (none: nothing). `include_releases` as for the state document:
// without them the page keeps its release map, and the reply says nothing
// of it. Fails with "Library busy." when the Core is poisoned.
Result<runtime::ReplyText> state_update(runtime::Store<runtime::Core>& store,
                                        bool include_releases,
                                        const std::optional<StateHolding>& holds,
                                        const platform::Clock& clock, SentStates& sent);

}  // namespace app

template <>
struct json::Record<app::StateHolding> {
  using S = app::StateHolding;
  static constexpr std::string_view name = "StateHolding";
  static constexpr auto fields =
      std::make_tuple(json::defaulted("run", &S::run), json::defaulted("version", &S::version));
};
