#pragma once
// The envelope each reply to the page travels in, from either host. Every
// reply names the state version it holds for ("version":V): the version
// after the command's effect, or the one a polled reply was made at. The
// page keeps a polled reply while no newer version has been heard of.
//
// A held reply (app/held_replies.hpp: `snapshot`, `launcher_update_status`)
// also carries its number, {"ok":…,"kept":N,"version":V}; when the page
// sent that number as the one it holds, the number alone answers,
// {"kept":N,"version":V}, rather than megabytes of the same text again.
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/reply_text.hpp"
#include "runtime/result.hpp"

namespace platform {

// The version a reply going out now holds for: its own, else the newest.
std::uint64_t reply_version(const Result<runtime::ReplyText>& reply);

// `page_holds`: the held number the page sent (0: none), or none for a
// call that holds nothing.
std::string reply_envelope(const Result<runtime::ReplyText>& reply,
                           std::optional<std::uint64_t> page_holds);

}  // namespace platform
