// full_data_folder APPDATA [GAMES]: writes the full data folder (or one with a
// library of GAMES entries) where a launcher started with that APPDATA looks
// for its data.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "app/registration.hpp"
#include "full_data_folder.hpp"
#include "platform/paths.hpp"
#include "runtime/registry.hpp"

int main(int argc, char** argv) {
  // Commands, load steps and checks as the launcher registers them.
  app::register_all(runtime::Registry::process());
  int games = bench::FULL_LIBRARY_GAMES;
  if (argc == 3) games = std::atoi(argv[2]);
  if ((argc != 2 && argc != 3) || games <= 0 || games > bench::FULL_LIBRARY_GAMES) {
    std::fprintf(stderr, "usage: full_data_folder APPDATA [GAMES, 1 to %d]\n",
                 bench::FULL_LIBRARY_GAMES);
    return 2;
  }
  try {
    bench::build_full_folder(std::filesystem::path(argv[1]) / std::string(platform::APP_IDENTIFIER),
                             games);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "full_data_folder: %s\n", e.what());
    return 1;
  }
  return 0;
}
