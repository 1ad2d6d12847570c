// full_data_folder APPDATA: writes the full data folder where a launcher
// started with that APPDATA looks for its data.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "full_data_folder.hpp"
#include "platform/paths.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: full_data_folder APPDATA\n");
    return 2;
  }
  try {
    bench::build_full_folder(std::filesystem::path(argv[1]) /
                             std::string(platform::APP_IDENTIFIER));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "full_data_folder: %s\n", e.what());
    return 1;
  }
  return 0;
}
