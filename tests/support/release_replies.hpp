#pragma once
// GitHub release replies as the API sends them, for one repository and one
// asset. Header-only so the fuzz seeds are the replies the tests use.
#include <cstdint>
#include <string>

namespace test_support {

// A release "v1" with one asset whose digest is 64 times "a".
inline std::string release_json(const std::string& repo, const std::string& asset_name,
                                bool draft = false, std::uint64_t id = 10) {
  const std::string hex(64, 'a');
  return R"({"id":)" + std::to_string(id) +
         R"(,"tag_name":"v1","name":"One","body":null,"html_url":"https://github.com/)" + repo +
         R"(/releases/tag/v1","published_at":"2026-01-01T00:00:00Z","draft":)" +
         (draft ? "true" : "false") + R"(,"assets":[{"id":3,"name":")" + asset_name +
         R"(","size":100,"browser_download_url":"https://github.com/)" + repo +
         "/releases/download/v1/" + asset_name + R"(","digest":"sha256:)" + hex + R"("}]})";
}

}  // namespace test_support
