#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "progress/readers/bson_reader.hpp"
#include "progress/readers/json_fields.hpp"
#include "progress/readers/save_bytes.hpp"
#include "progress/readers/structured_save_readers.hpp"
#include "text/ascii_text.hpp"
#include "text/zlib_inflate.hpp"

namespace progress {

namespace {

constexpr std::size_t TRX_HEADER_BYTES = 16;
constexpr std::string_view GAME_VERSION = "/misc/game_version";

using Game = std::optional<std::uint64_t>;

// The per-game containers of the older builds name their game; the shared
// "TRXS" container does not.
Game game_of_magic(std::span<const std::uint8_t> bytes) {
  if (bytes_spell(bytes, 0, "T1MB")) return 1;
  if (bytes_spell(bytes, 0, "T2XB")) return 2;
  return std::nullopt;
}

// Builds made for one game call themselves "TR1X 4.5" or "TR2X 0.6"; the
// builds that run every game write "TRX 1.2", which names none.
Game game_of_version_text(std::string_view text) {
  if (text.size() < 4 || text.substr(0, 2) != "TR" || text[3] != 'X') return std::nullopt;
  if (text.size() > 4 && std::isalnum(static_cast<unsigned char>(text[4]))) return std::nullopt;
  if (text[2] < '1' || text[2] > '3') return std::nullopt;
  return static_cast<std::uint64_t>(text[2] - '0');
}

// `/misc/game_version` as a game number where it is one. Every build writes
// its version text there instead, and the oldest write nothing; a value of
// any other kind keeps the field's own refusal.
Result<Game> game_of_document(const json::Value& root) {
  const json::Value* field = find_json_pointer(root, GAME_VERSION);
  if (field == nullptr) return Game{};
  if (field->is_string()) return game_of_version_text(field->get_ref<const std::string&>());
  return Game{TRY(read_json_int_in_range(root, GAME_VERSION, 1, 3))};
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

// A 16-byte header (magic, format version, compressed and uncompressed
// sizes) followed by a zlib stream of one BSON document.
Result<std::vector<ProgressProfile>> read_trx_save(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < TRX_HEADER_BYTES ||
      !(bytes_spell(bytes, 0, "TRXS") || bytes_spell(bytes, 0, "T1MB") ||
        bytes_spell(bytes, 0, "T2XB")))
    return fail("Not a reviewed TRX save format.");
  const std::uint32_t version = load_le16(bytes, 6);
  if (version < 13 || version > 23) return fail("This TRX save version has not been reviewed.");
  const std::uint64_t compressed = load_le32(bytes, 8);
  const std::uint64_t declared = load_le32(bytes, 12);
  if (compressed > MAX_BSON_DOCUMENT_BYTES || declared > MAX_BSON_DOCUMENT_BYTES)
    return fail("TRX save exceeds decompression limits.");
  if (TRX_HEADER_BYTES + compressed > bytes.size()) return fail("TRX save is incomplete.");
  // One byte past the declared size is enough to tell that the stream is longer.
  const auto document =
      text::inflate_zlib(bytes.subspan(TRX_HEADER_BYTES, compressed), declared + 1);
  if (!document) return fail("TRX save compression is invalid.");
  if (document->size() != declared)
    return fail("TRX decompressed length did not match its header.");
  const auto root = TRY(read_bson_save(*document));
  Game game = TRY(game_of_document(root));
  const auto level = TRY(read_json_int_in_range(root, "/level_num", 0, 100));
  const json::Value* title = find_member(root, "level_title");
  if (title == nullptr || !title->is_string()) return fail("TRX level identity is missing.");
  if (!game) game = game_of_magic(bytes);
  // With no game named, the profile has no `gameVersion`: the file's name
  // may still give it (trx_game_of_save_name), and otherwise no TRX series
  // takes the save, so one game's save never unlocks another's goals.
  ProgressProfile profile{{"level", level}};
  if (game) profile["gameVersion"] = *game;
  return std::vector<ProgressProfile>{std::move(profile)};
}

// The engine names a game's saves "save_tr1_03.dat", "save_tr2_03.dat",
// "save_tr3_03.dat", its quick saves "save_tr1_q03.dat". The expansions and
// custom level sets have names of their own ("save_trub_03.dat",
// "save_tr2_custom_03.dat"), whose level numbers are not the game's.
std::optional<std::uint64_t> trx_game_of_save_name(std::string_view name) {
  constexpr std::string_view PREFIX = "save_tr";
  constexpr std::string_view SUFFIX = ".dat";
  if (name.size() < PREFIX.size() + 3 + SUFFIX.size() ||
      !text::same_ignoring_ascii_case(name.substr(0, PREFIX.size()), PREFIX) ||
      !text::same_ignoring_ascii_case(name.substr(name.size() - SUFFIX.size()), SUFFIX))
    return std::nullopt;
  const char game = name[PREFIX.size()];
  if (game < '1' || game > '3' || name[PREFIX.size() + 1] != '_') return std::nullopt;
  std::string_view slot =
      name.substr(PREFIX.size() + 2, name.size() - PREFIX.size() - 2 - SUFFIX.size());
  if (!slot.empty() && (slot.front() == 'q' || slot.front() == 'Q')) slot.remove_prefix(1);
  if (!all_digits(slot)) return std::nullopt;
  return static_cast<std::uint64_t>(game - '0');
}

}  // namespace progress
