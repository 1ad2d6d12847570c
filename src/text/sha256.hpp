#pragma once
// SHA-256 as the system writes digests: 64 lower-case hexadecimal digits.
#include <optional>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace text {

std::string sha256_hex(std::string_view bytes);

// A digest fed piece by piece, for data that streams through (files).
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  // False once the digest has failed.
  bool update(std::string_view bytes);
  // The digest of everything fed; none when it failed.
  std::optional<std::string> finish_hex();

 private:
  evp_md_ctx_st* context_;
  bool ok_;
};

}  // namespace text
