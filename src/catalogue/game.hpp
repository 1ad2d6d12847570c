#pragma once
// One catalogue project as the rest of the core sees it. Every field is text;
// the catalogue document also carries a display label `version`, which the
// core does not read.
#include <string>
#include <string_view>
#include <tuple>

#include "json/record.hpp"

namespace catalogue {

struct Game {
  std::string id;  // kebab-case project id, the key every part of the system uses
  std::string title;
  std::string source;  // the repository page on GitHub
  std::string status;  // available, experimental, development, source-only, build-kit
  std::string kind;
  std::string original;  // the system the game first came out on
  std::string requirements;
  std::string description;
  std::string genre;
  std::string image;  // card picture among the page's assets
  std::string hero;   // scene picture among the page's assets
  std::string developer;

  friend bool operator==(const Game&, const Game&) = default;
};

}  // namespace catalogue

template <>
struct json::Record<catalogue::Game> {
  using G = catalogue::Game;
  static constexpr std::string_view name = "Game";
  static constexpr auto fields = std::make_tuple(
      json::required("id", &G::id), json::required("title", &G::title),
      json::required("source", &G::source), json::defaulted("status", &G::status),
      json::defaulted("kind", &G::kind), json::defaulted("original", &G::original),
      json::defaulted("requirements", &G::requirements),
      json::defaulted("description", &G::description), json::defaulted("genre", &G::genre),
      json::defaulted("image", &G::image), json::defaulted("hero", &G::hero),
      json::defaulted("developer", &G::developer));
};
