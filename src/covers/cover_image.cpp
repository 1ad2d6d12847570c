#include "covers/cover_image.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>

#include "covers/image_orientation.hpp"
#include "covers/jpeg_decoding.hpp"
#include "covers/webp_decoding.hpp"
#include "text/image_header.hpp"

namespace covers {
namespace {

Result<Image> decode_png(std::string_view bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return undecodable();
  // Without gAMA or sRGB a 16-bit file is sRGB like an 8-bit one, as
  // browsers and editors show it; libpng would take it as linear and lighten
  // every mid tone.
  png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  const bool colour = (png.format & PNG_FORMAT_FLAG_COLOR) != 0;
  png.format = colour ? (alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB)
                      : (alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY);
  const std::uint32_t channels = PNG_IMAGE_PIXEL_CHANNELS(png.format);
  if (!fits_decode_limits(png.width, png.height, channels)) {
    png_image_free(&png);
    return undecodable();
  }
  Image image{png.width, png.height, channels, {}};
  image.pixels.resize(std::size_t{png.width} * png.height * channels);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return undecodable();
  }
  return image;
}

std::uint32_t rounded_side(double value) {
  const double r = std::round(value);  // halves away from zero
  return r < 1.0 ? 1u : static_cast<std::uint32_t>(r);
}

// For each target index, the range of source indices that fall on it.
struct Span {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

std::vector<Span> spans(std::uint32_t source, std::uint32_t target) {
  std::vector<Span> out(target);
  for (std::uint32_t i = 0; i < target; ++i) {
    auto begin = static_cast<std::uint32_t>(std::uint64_t{i} * source / target);
    auto end = static_cast<std::uint32_t>(std::uint64_t{i + 1} * source / target);
    if (end <= begin) end = begin + 1;
    out[i] = {begin, std::min(end, source)};
  }
  return out;
}

// Adds one source row to the column sums: colours premultiplied by alpha when
// there is alpha. A sum stays below 2^32: at most 8192 rows of 255 × 255.
void add_row(std::vector<std::uint32_t>& sums, const std::uint8_t* row, std::uint32_t channels) {
  if (channels == 1 || channels == 3) {
    for (std::size_t k = 0; k < sums.size(); ++k) sums[k] += row[k];
    return;
  }
  const std::uint32_t colours = channels - 1;
  for (std::size_t at = 0; at < sums.size(); at += channels) {
    const std::uint32_t alpha = row[at + colours];
    for (std::uint32_t k = 0; k < colours; ++k) sums[at + k] += row[at + k] * alpha;
    sums[at + colours] += alpha;
  }
}

std::uint8_t rounded_ratio(std::uint64_t total, std::uint64_t count) {
  return static_cast<std::uint8_t>((total + count / 2) / count);
}

}  // namespace

bool fits_decode_limits(std::uint64_t width, std::uint64_t height, std::uint64_t channels) {
  return width >= 1 && height >= 1 && width <= MAX_COVER_DECODE_SIDE &&
         height <= MAX_COVER_DECODE_SIDE && width * height * channels <= MAX_COVER_DECODE_BYTES;
}

std::unexpected<std::string> undecodable() {
  return fail(std::string(COVER_DECODE_FAILED));
}

Result<Image> decode_cover_image(std::string_view bytes) {
  const auto format = text::image_format(bytes);
  if (!format) return undecodable();
  switch (*format) {
    case text::ImageFormat::png:
      return decode_png(bytes);
    case text::ImageFormat::jpeg:
      return decode_jpeg(bytes);
    case text::ImageFormat::webp:
      return decode_webp(bytes);
  }
  return undecodable();
}

Size fit_within(Size source, Size box) {
  const double scale =
      std::min(double(box.width) / source.width, double(box.height) / source.height);
  return {rounded_side(source.width * scale), rounded_side(source.height * scale)};
}

Image resample_box(const Image& source, Size target) {
  const std::uint32_t ch = source.channels;
  // Grey-alpha and RGBA carry alpha last; the colours before it are summed
  // premultiplied (colour × alpha) and divided by the summed alpha.
  const bool has_alpha = ch == 2 || ch == 4;
  const std::uint32_t colours = has_alpha ? ch - 1 : ch;
  const auto columns = spans(source.width, target.width);
  const auto rows = spans(source.height, target.height);
  // Rows first: each target row sums the source rows on it, then each target
  // pixel averages the columns on it.
  std::vector<std::uint32_t> sums(std::size_t{source.width} * ch);
  Image out{target.width, target.height, ch, {}, source.orientation};
  out.pixels.resize(std::size_t{target.width} * target.height * ch);
  for (std::uint32_t ty = 0; ty < target.height; ++ty) {
    std::fill(sums.begin(), sums.end(), 0u);
    const Span r = rows[ty];
    for (std::uint32_t sy = r.begin; sy < r.end; ++sy)
      add_row(sums, source.pixels.data() + std::size_t{sy} * source.width * ch, ch);
    std::uint8_t* dst = out.pixels.data() + std::size_t{ty} * target.width * ch;
    for (std::uint32_t tx = 0; tx < target.width; ++tx, dst += ch) {
      const Span c = columns[tx];
      const std::uint64_t count = std::uint64_t{r.end - r.begin} * (c.end - c.begin);
      std::uint64_t totals[4] = {};
      for (std::uint32_t sx = c.begin; sx < c.end; ++sx)
        for (std::uint32_t k = 0; k < ch; ++k) totals[k] += sums[std::size_t{sx} * ch + k];
      const std::uint64_t weight = has_alpha ? totals[colours] : count;
      for (std::uint32_t k = 0; k < colours; ++k)
        dst[k] = weight == 0 ? 0 : rounded_ratio(totals[k], weight);
      if (has_alpha) dst[colours] = rounded_ratio(totals[colours], count);
    }
  }
  return out;
}

Result<std::string> encode_png(const Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  switch (image.channels) {
    case 1:
      png.format = PNG_FORMAT_GRAY;
      break;
    case 2:
      png.format = PNG_FORMAT_GA;
      break;
    case 3:
      png.format = PNG_FORMAT_RGB;
      break;
    case 4:
      png.format = PNG_FORMAT_RGBA;
      break;
    default:
      return fail(std::string(COVER_ENCODE_FAILED));
  }
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr))
    return fail(std::string(COVER_ENCODE_FAILED));
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr))
    return fail(std::string(COVER_ENCODE_FAILED));
  bytes.resize(size);
  return bytes;
}

Result<std::string> make_cover_thumbnail(std::string_view bytes) {
  auto image = TRY(decode_cover_image(bytes));
  // The box fits the picture as it is seen; the stored rows are resampled to
  // that size (sides swapped for a quarter turn) and only the thumbnail is
  // turned, so no second full-size buffer is needed beside the decoded one.
  const bool swapped = swaps_sides(image.orientation);
  const Size upright = swapped ? Size{image.height, image.width} : Size{image.width, image.height};
  const Size fitted = fit_within(upright);
  const Size stored = swapped ? Size{fitted.height, fitted.width} : fitted;
  return encode_png(turned_upright(resample_box(image, stored), image.orientation));
}

}  // namespace covers
