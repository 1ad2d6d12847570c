// Cover import of a 4000 × 4000 JPEG (read, decode, fit into 1280 × 720,
// encode PNG) beside ImageMagick's `convert -resize 1280x720` of the same
// file to PNG. The second is skipped where ImageMagick is not installed.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "covers/covers.hpp"

namespace {

std::filesystem::path bench_jpeg() {
  static const std::filesystem::path file = [] {
    auto dir = std::filesystem::temp_directory_path() /
               ("dorvo-cover-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const int side = 4000;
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

void BM_CoverImport(benchmark::State& state) {
  const auto file = bench_jpeg();
  for (auto _ : state) {
    auto png = library::prepare_cover_png(file);
    if (!png) state.SkipWithError(png.error().c_str());
    benchmark::DoNotOptimize(png);
  }
}
BENCHMARK(BM_CoverImport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImageMagickResize(benchmark::State& state) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) {
    state.SkipWithError("ImageMagick's convert is not installed");
    return;
  }
  const auto file = bench_jpeg();
  const auto out = file.parent_path() / "magick.png";
  const std::string command =
      "convert '" + file.string() + "' -resize 1280x720 '" + out.string() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("convert failed");
  }
}
BENCHMARK(BM_ImageMagickResize)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
