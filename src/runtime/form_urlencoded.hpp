#pragma once
// The application/x-www-form-urlencoded serializer of the WHATWG URL
// Standard: ASCII letters, digits and "*-._" stay, a space becomes "+",
// every other byte becomes "%XX" (upper-case hex); pairs are joined by "&".
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace runtime {

std::string form_urlencode(std::string_view text);

// "a=1&b=x+y"; empty for no pairs.
std::string form_urlencode(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace runtime
