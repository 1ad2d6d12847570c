/*
 * Builds small image files as byte strings, partly by laying out the bytes by hand and partly by
 * running libjpeg-turbo, libwebp and libpng over samples. JPEGs made from samples share one
 * compress step, and that step and the lossless turn give their buffer to the same copy-and-free
 * helper. A camera-like JPEG comes from chaining the pieces: TIFF bytes go into an APP1 segment,
 * and the segment into an encoded JPEG. A failed JPEG or WebP encoding throws std::runtime_error,
 * so a test stops there instead of going on with broken bytes.
 */
#include "support/image_fixtures.hpp"

#include <png.h>
#include <turbojpeg.h>
#include <webp/encode.h>
#include <zlib.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace test_support {

// Most significant byte first, as PNG stores its integers: 258 becomes 00 00 01 02.
std::string be32(std::uint32_t v) {
  std::string out;
  for (int s = 24; s >= 0; s -= 8) out.push_back(char((v >> s) & 0xff));
  return out;
}

std::string png_chunk(std::string_view type, std::string_view data) {
  // The CRC covers the type and the data but not the length, so these two are joined first; the
  // length counts the data alone.
  const std::string body = std::string(type) + std::string(data);
  return be32(std::uint32_t(data.size())) + body +
         be32(std::uint32_t(
             crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

std::string png_header_only(std::uint32_t width, std::uint32_t height) {
  // The explicit length 5 keeps the zero bytes, at which a plain C string would end. With the two
  // sides before them they make the 13 bytes an IHDR must have.
  const std::string ihdr = be32(width) + be32(height) + std::string("\x08\x02\0\0\0", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr) + png_chunk("IDAT", "") +
         png_chunk("IEND", "");
}

std::string jpeg_of(std::uint32_t w, std::uint32_t h) {
  // Widening `w` first makes the product a size_t, so it does not wrap at 32 bits.
  std::vector<unsigned char> pixels(std::size_t{w} * h * 3, 90);
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // The pitch of 0 means rows without padding. With `out` null, TurboJPEG allocates the buffer
  // itself, which is why tjFree releases it.
  if (tjCompress2(tj, pixels.data(), int(w), 0, int(h), TJPF_RGB, &out, &size, TJSAMP_420, 85, 0) !=
      0)
    throw std::runtime_error("jpeg fixture: could not encode");
  std::string bytes(reinterpret_cast<char*>(out), size);
  tjFree(out);
  tjDestroy(tj);
  return bytes;
}

std::string webp_of(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> pixels(std::size_t{w} * h * 3, 120);
  std::uint8_t* out = nullptr;
  // The stride is w * 3 bytes, as the rows have no padding. A returned size of 0 is the encoder's
  // only sign of failure.
  const std::size_t size = WebPEncodeRGB(pixels.data(), int(w), int(h), int(w * 3), 80, &out);
  if (size == 0) throw std::runtime_error("webp fixture: could not encode");
  std::string bytes(reinterpret_cast<char*>(out), size);
  WebPFree(out);
  return bytes;
}

namespace {

using TurboJpeg = std::unique_ptr<void, int (*)(tjhandle)>;

// Takes over a buffer that TurboJPEG allocated: the bytes are copied and the buffer freed, so the
// caller must not use `out` afterwards.
std::string jpeg_bytes(unsigned char* out, unsigned long size) {
  std::string bytes(reinterpret_cast<char*>(out), size);
  tjFree(out);
  return bytes;
}

// `image.channels` is not read here, so the caller must pass a pixel format with that many samples
// per pixel, and `values` must hold width * height * channels bytes.
std::string compressed(const Samples& image, int pixel_format, int subsampling, int flags) {
  TurboJpeg tj(tjInitCompress(), tjDestroy);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (tjCompress2(tj.get(), image.values.data(), int(image.width), 0, int(image.height),
                  pixel_format, &out, &size, subsampling, 95, flags) != 0)
    throw std::runtime_error(std::string("jpeg fixture: ") + tjGetErrorStr2(tj.get()));
  return jpeg_bytes(out, size);
}

// Integers of a TIFF structure in its byte order.
struct TiffWriter {
  bool big_endian;
  std::string bytes;
  // Writes the low `width` bytes of the value: 0x0112 in two bytes becomes 01 12 in big-endian
  // order and 12 01 in little-endian.
  void put(std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
      const int shift = big_endian ? 8 * (width - 1 - i) : 8 * i;
      bytes.push_back(char((value >> shift) & 0xff));
    }
  }
  // One directory entry of 12 bytes. A value shorter than four bytes goes at the start of its
  // field with the padding after it: orientation 6 as a big-endian SHORT is 00 06 00 00. Written
  // four bytes wide it would be 00 00 00 06, and a reader of the SHORT would get 0.
  void entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value,
             int value_width = 4) {
    put(tag, 2);
    put(type, 2);
    put(count, 4);
    put(value, value_width);
    for (int pad = value_width; pad < 4; ++pad) bytes.push_back('\0');
  }
};

// Collects libpng's output in `bytes`. `info` is created from `png`, so it has to stay declared
// after it, and libpng keeps the address of `bytes`, so the object must not be copied.
struct PngWriter {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::string bytes;
  PngWriter() {
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t size) {
          static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), size);
        },
        nullptr);
  }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;
  ~PngWriter() { png_destroy_write_struct(&png, &info); }
  // Rows of `row_bytes` each; libpng reports failures by longjmp, which a
  // fixture does not need to survive.
  std::string write(const std::uint8_t* rows, std::size_t row_bytes, std::uint32_t height) {
    // Writes the header chunks set so far, so IHDR, PLTE and tRNS must be set before write() is
    // called.
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y)
      png_write_row(png, const_cast<png_bytep>(rows + y * row_bytes));
    png_write_end(png, info);
    return bytes;
  }
};

}  // namespace

std::string jpeg_from(const Samples& image, bool progressive) {
  // Any channel count other than 1 is encoded as RGB; CMYK samples have to go through
  // ycck_jpeg_from.
  const bool grey = image.channels == 1;
  return compressed(image, grey ? TJPF_GRAY : TJPF_RGB, grey ? TJSAMP_GRAY : TJSAMP_444,
                    progressive ? TJFLAG_PROGRESSIVE : 0);
}

std::string ycck_jpeg_from(const Samples& cmyk) {
  return compressed(cmyk, TJPF_CMYK, TJSAMP_444, 0);
}

std::string jpeg_turned(std::string_view jpeg, JpegTurn turn) {
  // Indexed by the value of JpegTurn, so both lists must keep the same order: quarter_right is 5
  // and picks TJXOP_ROT90.
  static constexpr std::array<int, 8> OPERATIONS = {TJXOP_NONE,       TJXOP_HFLIP,     TJXOP_ROT180,
                                                    TJXOP_VFLIP,      TJXOP_TRANSPOSE, TJXOP_ROT90,
                                                    TJXOP_TRANSVERSE, TJXOP_ROT270};
  TurboJpeg tj(tjInitTransform(), tjDestroy);
  tjtransform transform{};
  transform.op = OPERATIONS[static_cast<std::size_t>(turn)];
  // TJXOPT_PERFECT makes the transform fail when a side has partial blocks that cannot be turned,
  // instead of leaving them as they are. TJXOPT_COPYNONE drops extra markers, so an Exif segment
  // has to be added after the turn.
  transform.options = TJXOPT_PERFECT | TJXOPT_COPYNONE;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (tjTransform(tj.get(), reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), 1,
                  &out, &size, &transform, 0) != 0)
    throw std::runtime_error(std::string("jpeg fixture: ") + tjGetErrorStr2(tj.get()));
  return jpeg_bytes(out, size);
}

std::string camera_tiff(std::uint16_t orientation, bool big_endian) {
  constexpr std::uint16_t ASCII = 2, SHORT = 3, RATIONAL = 5;
  constexpr std::uint32_t IFD0 = 8, ENTRIES = 3;
  // Header 8, entry count 2, three entries of 12 and the next-IFD offset 4 put the text at 50; its
  // six bytes put the fraction at 56. A further entry must raise ENTRIES, or both offsets point to
  // the wrong place.
  constexpr std::uint32_t MAKE_AT = IFD0 + 2 + ENTRIES * 12 + 4;
  constexpr std::uint32_t RESOLUTION_AT = MAKE_AT + 6;
  TiffWriter tiff{big_endian, big_endian ? std::string("MM\0*", 4) : std::string("II*\0", 4)};
  tiff.put(IFD0, 4);
  tiff.put(ENTRIES, 2);
  // The count of 6 includes the closing zero. Six bytes do not fit the four-byte value field, so
  // the entry holds the offset of the text.
  tiff.entry(0x010F, ASCII, 6, MAKE_AT);
  tiff.entry(0x0112, SHORT, 1, orientation, 2);
  tiff.entry(0x011A, RATIONAL, 1, RESOLUTION_AT);
  tiff.put(0, 4);  // no IFD1
  // The text and then the fraction must follow in this order, where MAKE_AT and RESOLUTION_AT
  // point.
  tiff.bytes.append("Dorvo\0", 6);
  tiff.put(72, 4);
  tiff.put(1, 4);
  return tiff.bytes;
}

std::string exif_app1(std::string_view tiff) {
  // The length counts its own two bytes and the six of the Exif header, but not the marker: a TIFF
  // structure of 64 bytes gives 72, stored as 00 48. The field has 16 bits, so the structure can
  // have at most 65,527 bytes.
  const std::size_t length = 2 + 6 + tiff.size();
  return std::string("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) +
         std::string("Exif\0\0", 6) + std::string(tiff);
}

std::string with_segment(std::string_view jpeg, std::string_view segment) {
  // The first two bytes are the SOI marker. Input shorter than that makes the second substr throw.
  return std::string(jpeg.substr(0, 2)) + std::string(segment) + std::string(jpeg.substr(2));
}

std::string palette_png(std::uint32_t w, std::uint32_t h,
                        const std::vector<std::uint32_t>& rgba_entries,
                        const std::vector<std::uint8_t>& indices) {
  PngWriter writer;
  png_set_IHDR(writer.png, writer.info, w, h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  std::vector<png_byte> alphas;
  for (const std::uint32_t rgba : rgba_entries) {
    // An entry is 0xRRGGBBAA: 0xFF000080 gives the colour FF 00 00 and the alpha 80.
    colours.push_back({png_byte(rgba >> 24), png_byte(rgba >> 16), png_byte(rgba >> 8)});
    alphas.push_back(png_byte(rgba));
  }
  png_set_PLTE(writer.png, writer.info, colours.data(), int(colours.size()));
  png_set_tRNS(writer.png, writer.info, alphas.data(), int(alphas.size()), nullptr);
  // One byte per index, so a row is `w` bytes long; `indices` must hold w * h of them.
  return writer.write(indices.data(), w, h);
}

std::string png16_without_gamma(std::uint32_t w, std::uint32_t h, std::uint32_t channels,
                                const std::vector<std::uint16_t>& samples) {
  PngWriter writer;
  png_set_IHDR(writer.png, writer.info, w, h, 16,
               channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<std::uint8_t> rows;  // PNG's samples are big-endian
  for (const std::uint16_t sample : samples)
    rows.insert(rows.end(), {std::uint8_t(sample >> 8), std::uint8_t(sample)});
  // Two bytes per sample: a row of 3 RGB pixels takes 3 * 3 * 2 = 18 bytes.
  return writer.write(rows.data(), std::size_t{w} * channels * 2, h);
}

}  // namespace test_support
