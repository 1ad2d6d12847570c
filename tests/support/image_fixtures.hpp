#pragma once
// Image files built in code: real small JPEG and WebP encodings, and PNG
// chunks put together by hand (a header can claim any size).
#include <cstdint>
#include <string>
#include <string_view>

namespace test_support {

std::string be32(std::uint32_t v);
// One PNG chunk: length, type, data, CRC-32.
std::string png_chunk(std::string_view type, std::string_view data);
// Signature, an IHDR of `width` × `height` (8-bit RGB), an empty IDAT and
// IEND: a header that reads, without a single pixel.
std::string png_header_only(std::uint32_t width, std::uint32_t height);
// A grey-ish RGB picture of `w` × `h`, encoded.
std::string jpeg_of(std::uint32_t w, std::uint32_t h);
std::string webp_of(std::uint32_t w, std::uint32_t h);

}  // namespace test_support
