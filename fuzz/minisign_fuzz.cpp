// libFuzzer entry point for the minisign texts: the input is the public key
// (base64 of the key file), the signature (base64 of the signature file)
// and the signed bytes, split at the first two NUL bytes. The trusted
// comment of a signature that verifies names its version or says it names
// none.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "launcher_updates/minisign.hpp"
#include "scratch_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const auto take = [&rest] {
    const auto nul = rest.find('\0');
    const std::string_view part = rest.substr(0, nul);
    rest.remove_prefix(nul == std::string_view::npos ? rest.size() : nul + 1);
    return part;
  };
  const std::string_view key = take();
  const std::string_view signature = take();
  const auto comment = launcher_updates::verify_minisign(key, signature, rest);
  if (!comment) {
    if (comment.error().empty()) fuzz::broken_promise();
    return 0;
  }
  const auto version = launcher_updates::signed_version(*comment);
  if (version ? version->find('\t') != std::string::npos
              : version.error() != "The signature names no version.")
    fuzz::broken_promise();
  return 0;
}
