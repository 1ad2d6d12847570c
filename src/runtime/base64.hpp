#pragma once
// Base64 of RFC 4648: the standard alphabet with "=" padding, as data URLs
// and content-security hashes carry it.
#include <string>
#include <string_view>

namespace runtime {

std::string base64(std::string_view bytes);

}  // namespace runtime
