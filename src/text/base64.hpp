#pragma once
// Base64 of RFC 4648: the standard alphabet with "=" padding, as data URLs,
// content-security hashes and minisign files carry it.
#include <optional>
#include <string>
#include <string_view>

namespace text {

std::string base64(std::string_view bytes);

// Decoded strictly: the length is a multiple of four, padding only at the
// end, no other characters, and no stray bits in the last group.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace text
