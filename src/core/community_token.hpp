#pragma once
// The community session's token for the folders below the hub that send with
// it (the progress sync).
//
// Inline, so a folder that asks links nothing of core/'s library for it.
#include <chrono>
#include <string>

#include "core/core.hpp"

namespace core {

// The token while the session lasts: null without a session and from its
// expiry on (`now` a reading of the monotonic clock its expiry was set by).
// The caller holds the Core lock.
inline const std::string* live_session_token(const runtime::Core& core,
                                             std::chrono::steady_clock::time_point now) {
  const auto& session = *core.community_session;
  return session && now < session->expires_at ? &session->token : nullptr;
}

}  // namespace core
