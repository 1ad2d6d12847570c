#pragma once
// The automatic-achievement journal (automatic-progress-v1.json): what the
// save readers proved per game and achievement, and the save folder bound to
// each game.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "json/record.hpp"

namespace progress {

inline constexpr std::uint32_t AUTOMATIC_PROGRESS_VERSION = 1;

// One automatic unlock with its evidence.
struct Unlock {
  std::uint64_t detected_at = 0;
  std::string adapter_id;
  std::uint32_t adapter_version = 0;
  std::string save_sha256;

  friend bool operator==(const Unlock&, const Unlock&) = default;
};

using GameUnlocks = std::map<std::string, Unlock>;  // by achievement id

struct AutomaticProgressDocument {
  std::uint32_t version = AUTOMATIC_PROGRESS_VERSION;
  std::map<std::string, std::filesystem::path> sources;  // game id -> bound save folder
  std::map<std::string, GameUnlocks> unlocked;           // game id -> its unlocks

  friend bool operator==(const AutomaticProgressDocument&,
                         const AutomaticProgressDocument&) = default;
};

}  // namespace progress

template <>
struct json::Record<progress::Unlock> {
  using U = progress::Unlock;
  static constexpr std::string_view name = "Unlock";
  static constexpr auto fields = std::make_tuple(
      json::required("detectedAt", &U::detected_at), json::required("adapterId", &U::adapter_id),
      json::required("adapterVersion", &U::adapter_version),
      json::required("saveSha256", &U::save_sha256));
};

template <>
struct json::Record<progress::AutomaticProgressDocument> {
  using D = progress::AutomaticProgressDocument;
  static constexpr std::string_view name = "Document";
  static constexpr auto fields = std::make_tuple(json::defaulted("version", &D::version),
                                                 json::defaulted("sources", &D::sources),
                                                 json::defaulted("unlocked", &D::unlocked));
};
