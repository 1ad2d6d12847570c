#pragma once
// SHA-256 of bytes in memory, as the system writes digests: 64 lower-case
// hexadecimal digits.
#include <string>
#include <string_view>

namespace runtime {

std::string sha256_hex(std::string_view bytes);

}  // namespace runtime
