#include "text/zlib_inflate.hpp"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace text {

namespace {

// The output grows as the stream fills it, so a header that only claims a
// large size costs no memory up front.
constexpr std::size_t FIRST_OUTPUT_BYTES = 64 * 1024;

struct Inflater {
  z_stream stream{};
  bool ready = inflateInit(&stream) == Z_OK;
  Inflater() = default;
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  ~Inflater() {
    if (ready) inflateEnd(&stream);
  }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> inflate_zlib(std::span<const std::uint8_t> input,
                                                      std::size_t cap) {
  std::vector<std::uint8_t> out;
  if (cap == 0) return out;
  Inflater inflater;
  if (!inflater.ready) return std::nullopt;
  z_stream& z = inflater.stream;
  std::size_t fed = 0, produced = 0;
  out.resize(std::min(cap, FIRST_OUTPUT_BYTES));
  for (;;) {
    if (z.avail_in == 0 && fed < input.size()) {
      const std::size_t chunk = std::min<std::size_t>(input.size() - fed, UINT_MAX);
      z.next_in = const_cast<Bytef*>(input.data() + fed);
      z.avail_in = static_cast<uInt>(chunk);
      fed += chunk;
    }
    if (produced == out.size()) out.resize(std::min(cap, out.size() * 2));
    const std::size_t room = std::min<std::size_t>(out.size() - produced, UINT_MAX);
    z.next_out = out.data() + produced;
    z.avail_out = static_cast<uInt>(room);
    const int status = inflate(&z, Z_NO_FLUSH);
    produced += room - z.avail_out;
    if (status == Z_STREAM_END || produced == cap) {
      out.resize(produced);
      return out;
    }
    // A damaged stream, or one whose input ran out before its end marker
    // (zlib then answers Z_BUF_ERROR: no progress is possible).
    if (status != Z_OK) return std::nullopt;
  }
}

}  // namespace text
