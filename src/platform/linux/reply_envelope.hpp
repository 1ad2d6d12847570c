#pragma once
// The envelope each reply to the page travels in through the window,
// {"ok":VALUE,"version":V} or {"error":TEXT,"version":V}; the loopback host
// sends the value as its body and the version in a field of its own. Every
// reply names the state version it holds for: the version after the
// command's effect, or the one a state read was made at, so the page can
// tell a state read older than a command's effect.
#include <cstdint>
#include <string>

#include "runtime/reply_text.hpp"
#include "runtime/result.hpp"

namespace platform {

// The version a reply going out now holds for: its own, else the newest.
std::uint64_t reply_version(const Result<runtime::ReplyText>& reply);

std::string reply_envelope(const Result<runtime::ReplyText>& reply);

}  // namespace platform
