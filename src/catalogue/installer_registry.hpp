#pragma once
// The installer registry: for every catalogue project, how the launcher
// supports it (a managed package, a manual build the user adds, or the
// project's own setup tool) and, for managed projects, the recipe that picks
// the release asset and turns it into an installation.
//
// `mode`, `format` and `channel` stay texts: the reader takes any text and
// validate_installer_registry decides, so a bad value is reported by member.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "catalogue/release_info.hpp"
#include "json/record.hpp"
#include "runtime/result.hpp"

namespace catalogue {

// A reviewed SHA-256 for an asset whose GitHub listing carries no digest.
struct Pin {
  std::uint64_t release_id = 0;
  std::uint64_t asset_id = 0;
  std::string name;
  std::uint64_t bytes = 0;
  std::string sha256;

  friend bool operator==(const Pin&, const Pin&) = default;
};

struct Recipe {
  std::string executable;              // bare file name of the program inside the installed folder
  std::string format;                  // "zip" or "exe"
  std::vector<std::string> includes;   // lower-case words a matching asset name contains
  std::vector<std::string> excludes;   // lower-case words it must not contain
  std::string channel;                 // "stable", "prerelease" or "nightly"
  std::vector<std::string> arguments;  // default launch arguments
  std::string setup;                   // original-data preparation selector, or ""
  std::vector<Pin> pins;
  std::optional<catalogue::Dependency> dependency;

  friend bool operator==(const Recipe&, const Recipe&) = default;
};

struct Support {
  std::string mode;  // "engine", "manual" or "setup"
  std::string notes;
  std::optional<Recipe> recipe;

  friend bool operator==(const Support&, const Support&) = default;
};

// Game id → support, ordered by the bytes of the id.
using InstallerRegistry = std::map<std::string, Support>;

inline constexpr std::string_view INVALID_BUNDLED_INSTALLER_REGISTRY =
    "Invalid bundled installer registry";

// Reads a registry text; the error is the reader's detail.
Result<InstallerRegistry> read_installer_registry(std::string_view text);

// The embedded registry, parsed once on first use and then only read. A text
// that does not read is a fault of the build: the program ends with
// "Invalid bundled installer registry" and the reader's detail.
const InstallerRegistry& installer_registry();

// The support record of a game, valid for the life of the process, or null
// when the registry has no member with exactly this id.
const Support* find_installer_support(std::string_view game_id);

}  // namespace catalogue

template <>
struct json::Record<catalogue::Pin> {
  using P = catalogue::Pin;
  static constexpr std::string_view name = "Pin";
  static constexpr auto fields =
      std::make_tuple(json::required("releaseId", &P::release_id),
                      json::required("assetId", &P::asset_id), json::required("name", &P::name),
                      json::required("bytes", &P::bytes), json::required("sha256", &P::sha256));
};

template <>
struct json::Record<catalogue::Recipe> {
  using R = catalogue::Recipe;
  static constexpr std::string_view name = "Recipe";
  static constexpr auto fields = std::make_tuple(
      json::required("executable", &R::executable), json::required("format", &R::format),
      json::required("includes", &R::includes), json::required("excludes", &R::excludes),
      json::required("channel", &R::channel), json::required("arguments", &R::arguments),
      json::required("setup", &R::setup), json::required("pins", &R::pins),
      json::defaulted("dependency", &R::dependency));
};

template <>
struct json::Record<catalogue::Support> {
  using S = catalogue::Support;
  static constexpr std::string_view name = "Support";
  static constexpr auto fields =
      std::make_tuple(json::required("mode", &S::mode), json::required("notes", &S::notes),
                      json::defaulted("recipe", &S::recipe));
};
