/*
 * Decodes WebP data with libwebp into RGB or RGBA samples. decode_webp reads the features from the
 * header and sends an animation through the demuxer in decode_first_frame, anything else straight
 * to the decoder in decode_still. Both check the limits before they size the buffer libwebp writes
 * into, and both leave the orientation at UPRIGHT.
 */
#include "covers/webp_decoding.hpp"

#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>

namespace covers {
namespace {

Result<Image> decode_still(std::string_view bytes, const WebPBitstreamFeatures& features) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::uint32_t channels = features.has_alpha ? 4 : 3;
  if (!fits_decode_limits(features.width, features.height, channels)) return undecodable();
  Image image{static_cast<std::uint32_t>(features.width),
              static_cast<std::uint32_t>(features.height),
              channels,
              {}};
  image.pixels.resize(std::size_t(image.width) * image.height * channels);
  // Fits an int, as the limits hold it to 8192 × 4 = 32,768.
  const int stride = static_cast<int>(image.width * channels);
  const auto* done =
      features.has_alpha
          ? WebPDecodeRGBAInto(data, bytes.size(), image.pixels.data(), image.pixels.size(), stride)
          : WebPDecodeRGBInto(data, bytes.size(), image.pixels.data(), image.pixels.size(), stride);
  if (!done) return undecodable();
  return image;
}

// Releases the iterator on every way out; it cannot be copied, as two copies would release the
// same frame twice.
struct FrameIterator {
  WebPIterator frame{};
  FrameIterator() = default;
  FrameIterator(const FrameIterator&) = delete;
  FrameIterator& operator=(const FrameIterator&) = delete;
  ~FrameIterator() { WebPDemuxReleaseIterator(&frame); }
};

Result<Image> decode_first_frame(std::string_view bytes) {
  // The demuxer points into these bytes rather than copying them, so they must outlive it.
  const WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demux(WebPDemux(&data), WebPDemuxDelete);
  if (!demux) return undecodable();
  const std::uint32_t width = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
  const std::uint32_t height = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
  // Counted on the canvas, not the frame, because the buffer holds the whole canvas.
  if (!fits_decode_limits(width, height, 4)) return undecodable();
  // Declared after demux and so released before the demuxer is deleted, as libwebp requires.
  FrameIterator first;
  // Frames are numbered from 1; 0 would ask for the last one.
  if (!WebPDemuxGetFrame(demux.get(), 1, &first.frame)) return undecodable();
  const WebPIterator& frame = first.frame;
  // The demuxer keeps frames on the canvas; checked again, as the decode
  // below writes at the frame's offset.
  if (frame.x_offset < 0 || frame.y_offset < 0 || frame.width < 1 || frame.height < 1 ||
      std::uint64_t(frame.x_offset) + frame.width > width ||
      std::uint64_t(frame.y_offset) + frame.height > height)
    return undecodable();
  Image image{width, height, 4, {}};
  image.pixels.resize(std::size_t{width} * height * 4);  // transparent black
  // On a canvas 100 wide, a frame at (10, 2) starts at byte (2 × 100 + 10) × 4 = 840.
  const std::size_t offset = (std::size_t(frame.y_offset) * width + frame.x_offset) * 4;
  // The stride is the canvas's, so each row of a narrower frame lands under the one before and the
  // pixels around it stay transparent.
  if (!WebPDecodeRGBAInto(frame.fragment.bytes, frame.fragment.size, image.pixels.data() + offset,
                          image.pixels.size() - offset, static_cast<int>(width * 4)))
    return undecodable();
  return image;
}

}  // namespace

Result<Image> decode_webp(std::string_view bytes) {
  WebPBitstreamFeatures features{};
  if (WebPGetFeatures(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                      &features) != VP8_STATUS_OK)
    return undecodable();
  return features.has_animation ? decode_first_frame(bytes) : decode_still(bytes, features);
}

}  // namespace covers
