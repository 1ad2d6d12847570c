// Cover import of a 4000 × 4000 JPEG (2000 × 2000 in a quick run: read,
// decode, fit into 1280 × 720, encode PNG) against ImageMagick's
// `-resize 1280x720` of the same file to PNG, interleaved. Both read the
// file warm from the page cache and write nothing they flush.
#include <turbojpeg.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "comparison.hpp"
#include "covers/covers.hpp"

namespace {

const int SIDE = bench_support::sized(4000, 2000);

std::filesystem::path bench_jpeg() {
  static const std::filesystem::path file = [] {
    auto dir = std::filesystem::temp_directory_path() /
               ("dorvo-cover-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const int side = SIDE;
    std::vector<unsigned char> rgb(std::size_t(side) * side * 3);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        auto* p = &rgb[(std::size_t(y) * side + x) * 3];
        p[0] = static_cast<unsigned char>(x * 255 / side);
        p[1] = static_cast<unsigned char>(y * 255 / side);
        p[2] = static_cast<unsigned char>((x ^ y) & 0xff);
      }
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, rgb.data(), side, 0, side, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0);
    auto path = dir / "picture.jpg";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<char*>(out), long(size));
    tjFree(out);
    tjDestroy(tj);
    return path;
  }();
  return file;
}

// ImageMagick's own command: `magick` (7) or `convert` (6), each checked to
// be ImageMagick, since a `convert` earlier on the PATH may be another
// program. Empty when none is.
std::string image_magick() {
  for (const char* name : {"magick", "convert-im6.q16", "convert"}) {
    const std::string check =
        std::string(name) + " -version 2>/dev/null | grep -q '^Version: ImageMagick'";
    if (bench_support::shell(check)) return name;
  }
  return {};
}

}  // namespace

int main() {
  return bench_support::run_guarded("cover bench", [] {
    const auto file = bench_jpeg();
    const std::string tool = image_magick();
    bench_support::require(!tool.empty(),
                           "ImageMagick is not installed (scripts/install-deps bench installs it)");
    const std::string command = tool + " '" + file.string() + "' -resize 1280x720 '" +
                                (file.parent_path() / "magick.png").string() + "'";
    bench_support::compare(
        {"cover import of a " + std::to_string(SIDE) + " x " + std::to_string(SIDE) +
             " JPEG vs ImageMagick resize to PNG",
         bench_support::Bound::none()},
        [&] {
          return bench_support::seconds_of([&] {
            auto png = covers::prepare_cover_png(file);
            bench_support::require(bool(png), png ? "" : png.error());
          });
        },
        [&] {
          return bench_support::seconds_of(
              [&] { bench_support::require(bench_support::shell(command), "ImageMagick failed"); });
        });
    std::filesystem::remove_all(file.parent_path());
  });
}
