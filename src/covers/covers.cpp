/*
 * Checks and reads a chosen picture, has make_cover_thumbnail turn it into a PNG, and keeps that
 * PNG in the data folder under a name taken from its hash. The work has two steps:
 * prepare_cover_png needs no Core, and the PNG it returns is then given to store_cover, which
 * writes the file before it records the name. local_cover_images goes the other way, from the
 * recorded names back to the files' contents.
 */
#include "covers/covers.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "catalogue/ensure_known_game.hpp"
#include "core/core.hpp"
#include "covers/cover_image.hpp"
#include "library/executable_inspection.hpp"
#include "platform/fs.hpp"
#include "platform/unique_fd.hpp"
#include "preferences/game_preference_edits.hpp"
#include "text/base64.hpp"
#include "text/sha256.hpp"

namespace covers {
namespace {

// An empty file gives an empty string, not nullopt.
std::optional<std::string> read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Created or replaced in place; a link planted under the content name is
// refused rather than followed.
bool write_file(const std::filesystem::path& path, std::string_view bytes) {
  platform::UniqueFd file(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
  // The result of close counts too, as some file systems report a failed write only there.
  return file && platform::write_all(file.get(), bytes) && file.close();
}

}  // namespace

Result<std::string> prepare_cover_png(const std::filesystem::path& image) {
  std::error_code error;
  const auto size = std::filesystem::file_size(image, error);  // follows links
  // Tested before the size: on an error file_size returns the largest value, which would read as a
  // file that is too big.
  if (error) return fail("Image unavailable.");
  if (size > MAX_COVER_FILE_BYTES) return fail("Choose an image smaller than 20 MB.");
  auto bytes = read_whole(image);
  if (!bytes) return fail("Image unavailable.");
  // A file that grew after the size check is still held to the limit.
  if (bytes->size() > MAX_COVER_FILE_BYTES) return fail("Choose an image smaller than 20 MB.");
  return make_cover_thumbnail(*bytes);
}

std::string cover_file_name(std::string_view png) {
  return text::sha256_hex(png) + ".png";
}

Status store_cover(runtime::Core& core, std::string_view game_id, std::string_view png,
                   std::uint64_t now) {
  TRY(catalogue::ensure_known_game(core, game_id));
  const auto folder = core.data_folder / COVERS_FOLDER;
  if (!platform::local_file_system().create_folders(folder))
    return fail("Could not create the artwork folder.");
  // O_NOFOLLOW in write_file guards only the last part of the path, so the folder itself has to be
  // checked here.
  if (library::is_link_path(folder)) return fail("Artwork folder cannot be a link.");
  const std::string name = cover_file_name(png);
  // Written before the preferences name it, so a failed write leaves them as they were.
  if (!write_file(folder / name, png)) return fail("Could not save artwork.");
  const auto& games = core.preferences.document->games;
  // The edit starts from a copy of what the game already has, so that setting the cover keeps its
  // other preferences.
  preferences::GamePreferences prefs;
  if (auto found = games.find(std::string(game_id)); found != games.end())
    prefs = preferences::clone_game_preferences(found->second);
  prefs.cover = name;
  return preferences::update_game_preferences(core.preferences, game_id, std::move(prefs), now);
}

std::map<std::string, std::string> local_cover_images(const runtime::Core& core) {
  std::map<std::string, std::string> out;
  const auto folder = core.data_folder / COVERS_FOLDER;
  for (const auto& [game_id, prefs] : core.preferences.document->games) {
    if (!prefs.cover) continue;
    auto bytes = read_whole(folder / *prefs.cover);
    // A file of exactly 8,388,608 bytes is already left out; one bad cover does not stop the
    // others.
    if (!bytes || bytes->size() >= MAX_LOCAL_COVER_BYTES) continue;
    out.emplace(game_id, "data:image/png;base64," + text::base64(*bytes));
  }
  return out;
}

}  // namespace covers
