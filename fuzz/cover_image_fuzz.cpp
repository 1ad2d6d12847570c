// libFuzzer entry point for the pictures a user chooses: the input is the
// file's bytes. The header reader's size and the cover decoder's limits are
// checked from the header alone; a picture that decodes keeps within them,
// with exactly one sample per channel and pixel.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "covers/cover_image.hpp"
#include "text/image_header.hpp"
#include "scratch_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto format = text::image_format(bytes)) {
    (void)text::media_subtype(*format);
    (void)text::read_image_size(*format, bytes);
  }
  const auto image = covers::decode_cover_image(bytes);
  if (!image) {
    if (image.error() != covers::COVER_DECODE_FAILED) fuzz::broken_promise();
    return 0;
  }
  if (image->width < 1 || image->height < 1 || image->width > covers::MAX_COVER_DECODE_SIDE ||
      image->height > covers::MAX_COVER_DECODE_SIDE || image->channels < 1 || image->channels > 4 ||
      image->pixels.size() != std::size_t{image->width} * image->height * image->channels ||
      image->pixels.size() > covers::MAX_COVER_DECODE_BYTES)
    fuzz::broken_promise();
  return 0;
}
