#pragma once
// Minisign keys made at test time with Debian's minisign (never the
// launcher's own key), and the update feed's texts signed with them.
#include <atomic>
#include <string>
#include <string_view>

#include "support/launch_fixtures.hpp"

namespace test_support {

// A key pair without a password, in a scratch folder of its own.
class MinisignKeys {
 public:
  MinisignKeys();
  // Base64 of the public key file, as the updater settings hold it.
  const std::string& public_key() const { return public_key_; }
  // Base64 of the signature file of `bytes`: prehashed, or with `legacy`
  // the old form that signs the bytes themselves.
  std::string sign(std::string_view bytes, std::string_view trusted_comment,
                   bool legacy = false) const;
  // Whether Debian's minisign itself verifies `bytes` with this key and the
  // signature file `signature_file` (its text, not base64).
  bool minisign_verifies(std::string_view bytes, std::string_view signature_file) const;

 private:
  ScratchFolder folder_;
  std::string public_key_;
  mutable std::atomic<int> files_{0};
};

// A trusted comment as a release tool writes one: tab-separated fields.
std::string trusted_comment_for(std::string_view version);

// The feed host's package address for a version, as the package rule wants it.
std::string package_address(std::string_view version);

// A manifest offering `version` at its rule address with `signature`.
std::string manifest_text(std::string_view version, std::string_view signature,
                          std::string_view extra_members = "");

}  // namespace test_support
