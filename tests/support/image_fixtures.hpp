#pragma once
// Image files built in code: real small JPEG and WebP encodings, and PNG
// chunks put together by hand (a header can claim any size). Where a camera
// or an editor writes a part of the file, the builder says what it writes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// Interleaved 8-bit samples, rows without padding.
struct Samples {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t channels = 0;
  std::vector<std::uint8_t> values;
};

// libjpeg-turbo's encoding of grey (1 channel) or RGB (3 channels) samples,
// 4:4:4, quality 95; `progressive` as `cjpeg -progressive` writes it.
std::string jpeg_from(const Samples& image, bool progressive = false);

// libjpeg-turbo's encoding of CMYK samples (4 channels, taken as given): a
// YCCK JPEG with Adobe's APP14 marker (transform 2), as Photoshop saves CMYK.
std::string ycck_jpeg_from(const Samples& cmyk);

// A lossless turn of a JPEG's stored blocks, as jpegtran does it (its
// library's transform; sides that are whole blocks keep every pixel).
enum class JpegTurn {
  none,
  mirror_x,       // -flip horizontal
  half,           // -rotate 180
  mirror_y,       // -flip vertical
  transpose,      // -transpose
  quarter_right,  // -rotate 90
  transverse,     // -transverse
  quarter_left,   // -rotate 270
};
std::string jpeg_turned(std::string_view jpeg, JpegTurn turn);

// The TIFF structure a camera puts in its Exif block: the header ("II*\0"
// or "MM\0*", IFD0 at offset 8), IFD0 with Make "Dorvo" (ASCII, its text
// after the directory), Orientation (SHORT, one value) and XResolution 72/1
// (RATIONAL, after the text), then no next IFD.
std::string camera_tiff(std::uint16_t orientation, bool big_endian);
// An APP1 segment: FF E1, the length, "Exif\0\0", the TIFF structure.
std::string exif_app1(std::string_view tiff);
// The segment put right after the JPEG's SOI, where cameras write Exif.
std::string with_segment(std::string_view jpeg, std::string_view segment);

// A palette PNG through libpng's writer: 8-bit indices, PLTE of the
// entries' colours and tRNS of their alphas (RGBA each).
std::string palette_png(std::uint32_t w, std::uint32_t h,
                        const std::vector<std::uint32_t>& rgba_entries,
                        const std::vector<std::uint8_t>& indices);
// A 16-bit PNG through libpng's writer, grey (1) or RGB (3) samples, with no
// gAMA, cHRM, sRGB or iCCP chunk, as many programs write one.
std::string png16_without_gamma(std::uint32_t w, std::uint32_t h, std::uint32_t channels,
                                const std::vector<std::uint16_t>& samples);

}  // namespace test_support
