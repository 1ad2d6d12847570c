#include "covers/cover_image.hpp"

#include <png.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "text/image_header.hpp"

namespace library {
namespace {

std::unexpected<std::string> undecodable() {
  return fail(std::string(COVER_DECODE_FAILED));
}

// The header's size is checked before a single pixel is decoded.
bool within_limits(std::uint64_t width, std::uint64_t height, std::uint64_t channels) {
  return width >= 1 && height >= 1 && width <= MAX_COVER_DECODE_SIDE &&
         height <= MAX_COVER_DECODE_SIDE && width * height * channels <= MAX_COVER_DECODE_BYTES;
}

Result<Image> decode_png(std::string_view bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return undecodable();
  const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  const bool colour = (png.format & PNG_FORMAT_FLAG_COLOR) != 0;
  png.format = colour ? (alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB)
                      : (alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY);
  const std::uint32_t channels = PNG_IMAGE_PIXEL_CHANNELS(png.format);
  if (!within_limits(png.width, png.height, channels)) {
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

Result<Image> decode_jpeg(std::string_view bytes) {
  std::unique_ptr<void, int (*)(tjhandle)> tj(tjInitDecompress(), tjDestroy);
  if (!tj) return undecodable();
  int width = 0, height = 0, subsamp = 0, colourspace = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (tjDecompressHeader3(tj.get(), data, bytes.size(), &width, &height, &subsamp,
                          &colourspace) != 0)
    return undecodable();
  const bool grey = colourspace == TJCS_GRAY;
  const std::uint32_t channels = grey ? 1 : 3;
  if (!within_limits(width, height, channels)) return undecodable();
  Image image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), channels, {}};
  image.pixels.resize(std::size_t(width) * height * channels);
  if (tjDecompress2(tj.get(), data, bytes.size(), image.pixels.data(), width, 0, height,
                    grey ? TJPF_GRAY : TJPF_RGB, TJFLAG_FASTDCT) != 0)
    return undecodable();
  return image;
}

Result<Image> decode_webp(std::string_view bytes) {
  WebPBitstreamFeatures features{};
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK) return undecodable();
  if (features.has_animation) return undecodable();
  const std::uint32_t channels = features.has_alpha ? 4 : 3;
  if (!within_limits(features.width, features.height, channels)) return undecodable();
  Image image{static_cast<std::uint32_t>(features.width),
              static_cast<std::uint32_t>(features.height), channels, {}};
  image.pixels.resize(std::size_t(image.width) * image.height * channels);
  const int stride = static_cast<int>(image.width * channels);
  const auto* done =
      features.has_alpha
          ? WebPDecodeRGBAInto(data, bytes.size(), image.pixels.data(), image.pixels.size(), stride)
          : WebPDecodeRGBInto(data, bytes.size(), image.pixels.data(), image.pixels.size(), stride);
  if (!done) return undecodable();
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

}  // namespace

Result<Image> decode_cover_image(std::string_view bytes) {
  const auto format = runtime::image_format(bytes);
  if (!format) return undecodable();
  switch (*format) {
    case runtime::ImageFormat::png: return decode_png(bytes);
    case runtime::ImageFormat::jpeg: return decode_jpeg(bytes);
    case runtime::ImageFormat::webp: return decode_webp(bytes);
  }
  return undecodable();
}

Size fit_within(Size source, Size box) {
  const double scale = std::min(double(box.width) / source.width, double(box.height) / source.height);
  return {rounded_side(source.width * scale), rounded_side(source.height * scale)};
}

Image resample_box(const Image& source, Size target) {
  const std::uint32_t ch = source.channels;
  const auto columns = spans(source.width, target.width);
  const auto rows = spans(source.height, target.height);
  // Rows first: each target row sums the source rows on it, then each target
  // pixel averages the columns on it.
  std::vector<std::uint32_t> sums(std::size_t{source.width} * ch);
  Image out{target.width, target.height, ch, {}};
  out.pixels.resize(std::size_t{target.width} * target.height * ch);
  for (std::uint32_t ty = 0; ty < target.height; ++ty) {
    std::fill(sums.begin(), sums.end(), 0u);
    const Span r = rows[ty];
    for (std::uint32_t sy = r.begin; sy < r.end; ++sy) {
      const std::uint8_t* row = source.pixels.data() + std::size_t{sy} * source.width * ch;
      for (std::size_t k = 0; k < sums.size(); ++k) sums[k] += row[k];
    }
    std::uint8_t* dst = out.pixels.data() + std::size_t{ty} * target.width * ch;
    for (std::uint32_t tx = 0; tx < target.width; ++tx) {
      const Span c = columns[tx];
      const std::uint64_t count = std::uint64_t{r.end - r.begin} * (c.end - c.begin);
      for (std::uint32_t k = 0; k < ch; ++k) {
        std::uint64_t total = 0;
        for (std::uint32_t sx = c.begin; sx < c.end; ++sx) total += sums[std::size_t{sx} * ch + k];
        dst[std::size_t{tx} * ch + k] = static_cast<std::uint8_t>((total + count / 2) / count);
      }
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
    case 1: png.format = PNG_FORMAT_GRAY; break;
    case 2: png.format = PNG_FORMAT_GA; break;
    case 3: png.format = PNG_FORMAT_RGB; break;
    case 4: png.format = PNG_FORMAT_RGBA; break;
    default: return fail(std::string(COVER_ENCODE_FAILED));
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
  const Size target = fit_within({image.width, image.height});
  return encode_png(resample_box(image, target));
}

}  // namespace library
