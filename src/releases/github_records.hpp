#pragma once
// The parts of GitHub's release JSON that the launcher reads. Texts are kept
// as received; limits are applied later by validation and asset selection.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace releases {

struct GitHubAsset {
  std::uint64_t id = 0;
  std::string name;
  std::uint64_t size = 0;
  std::string browser_download_url;
  std::optional<std::string> digest;  // "sha256:<hex>" when GitHub knows it
  // "uploaded" once the file is complete; "open" while its upload runs.
  std::optional<std::string> state;
};

struct GitHubRelease {
  std::uint64_t id = 0;
  std::string tag_name;
  std::optional<std::string> name;
  std::optional<std::string> body;
  std::string html_url;
  std::optional<std::string> published_at;
  std::vector<GitHubAsset> assets;
  bool prerelease = false;  // absent reads as false; null is refused
  bool draft = false;
};

}  // namespace releases

template <>
struct json::Record<releases::GitHubAsset> {
  using A = releases::GitHubAsset;
  static constexpr std::string_view name = "GitHubAsset";
  static constexpr auto fields =
      std::make_tuple(json::required("id", &A::id), json::required("name", &A::name),
                      json::required("size", &A::size),
                      json::required("browser_download_url", &A::browser_download_url),
                      json::defaulted("digest", &A::digest), json::defaulted("state", &A::state));
};

template <>
struct json::Record<releases::GitHubRelease> {
  using R = releases::GitHubRelease;
  static constexpr std::string_view name = "GitHubRelease";
  static constexpr auto fields = std::make_tuple(
      json::required("id", &R::id), json::required("tag_name", &R::tag_name),
      json::defaulted("name", &R::name), json::defaulted("body", &R::body),
      json::required("html_url", &R::html_url), json::defaulted("published_at", &R::published_at),
      json::required("assets", &R::assets), json::defaulted("prerelease", &R::prerelease),
      json::defaulted("draft", &R::draft));
};
