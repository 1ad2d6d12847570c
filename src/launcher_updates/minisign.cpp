/*
 * Checks a minisign signature over a block of bytes and reads the version named in its trusted
 * comment. verify_minisign decodes the key and the signature, compares their key ids, then
 * verifies the signature over the bytes and the global signature over the comment, stopping at the
 * first failure. signed_version only splits text and verifies nothing, so it should be given the
 * comment that verify_minisign returned.
 */
#include "launcher_updates/minisign.hpp"

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <vector>

#include "text/base64.hpp"

namespace launcher_updates {
namespace {

// Only the presence of this prefix is checked; the text after it is covered by neither signature
// and is not used.
constexpr std::string_view UNTRUSTED_PREFIX = "untrusted comment: ";
constexpr std::string_view TRUSTED_PREFIX = "trusted comment: ";

// The lines of a decoded file; a final newline ends the last line, and a
// carriage return before a newline belongs to it.
std::vector<std::string_view> lines_of(std::string_view text) {
  // "a\r\nb\n" gives "a" and "b", and empty text gives no lines. The views point into `text`, so
  // the decoded file must outlive them.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

struct PublicKey {
  std::string key_id;  // 8 bytes
  std::string key;     // 32 bytes
};

Result<PublicKey> read_public_key(std::string_view base64) {
  const auto file = text::decode_base64(base64);
  if (!file) return fail("The public key is not base64.");
  const auto lines = lines_of(*file);
  // Exactly two lines, so unlike in a signature file an extra blank line is refused. The count is
  // tested first, which keeps the indexing in range.
  if (lines.size() != 2 || !lines[0].starts_with(UNTRUSTED_PREFIX))
    return fail("The public key is not a minisign key file.");
  const auto line = text::decode_base64(lines[1]);
  // 42 is 2 bytes of algorithm, 8 of key id and 32 of key; the size test makes the substr offsets
  // below valid.
  if (!line || line->size() != 42 || line->substr(0, 2) != "Ed")
    return fail("The public key is not an Ed25519 key.");
  return PublicKey{line->substr(2, 8), line->substr(10, 32)};
}

struct Signature {
  std::string algorithm;  // "ED" or "Ed"
  std::string key_id;
  std::string signature;  // 64 bytes
  std::string trusted_comment;
  std::string global_signature;  // 64 bytes
};

Result<Signature> read_signature(std::string_view base64) {
  const auto file = text::decode_base64(base64);
  if (!file) return fail("The signature is not base64.");
  // minisign reads four lines and nothing after them, so a blank line (or
  // anything else) after the global signature does not matter.
  const auto lines = lines_of(*file);
  if (lines.size() < 4 || !lines[0].starts_with(UNTRUSTED_PREFIX) ||
      !lines[2].starts_with(TRUSTED_PREFIX))
    return fail("The signature is not a minisign signature file.");
  const auto line = text::decode_base64(lines[1]);
  const auto global = text::decode_base64(lines[3]);
  // 74 is 2 + 8 + 64, the same layout with a signature in place of the key.
  if (!line || line->size() != 74 || !global || global->size() != 64)
    return fail("The signature has the wrong length.");
  // The parts are copied into strings because `file`, which the lines point into, ends with this
  // function.
  Signature s{line->substr(0, 2), line->substr(2, 8), line->substr(10, 64),
              std::string(lines[2].substr(TRUSTED_PREFIX.size())), *global};
  if (s.algorithm != "ED" && s.algorithm != "Ed") return fail("Unknown signature algorithm.");
  return s;
}

const unsigned char* bytes_of(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

std::optional<std::string> blake2b512(std::string_view bytes) {
  std::array<unsigned char, 64> digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_blake2b512(), nullptr) !=
          1 ||
      length != digest.size())
    return std::nullopt;
  return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

// Ed25519 hashes internally, so the digest type passed to OpenSSL is null and the message goes in
// whole, in one call. Only a return of 1 counts as verified; 0 and negative errors are both false.
bool ed25519_verifies(const std::string& key, std::string_view signature,
                      std::string_view message) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes_of(key), key.size()),
      &EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
    return false;
  return EVP_DigestVerify(ctx.get(), bytes_of(signature), signature.size(), bytes_of(message),
                          message.size()) == 1;
}

}  // namespace

Result<std::string> verify_minisign(std::string_view public_key_base64,
                                    std::string_view signature_base64, std::string_view bytes) {
  const auto key = TRY(read_public_key(public_key_base64));
  const auto sig = TRY(read_signature(signature_base64));
  // Comparing ids gives a clear early failure for a wrong key; the proof lies in the two
  // verifications below.
  if (sig.key_id != key.key_id) return fail("The signature was made with another key.");
  std::string prehashed;
  if (sig.algorithm == "ED") {
    auto digest = blake2b512(bytes);
    if (!digest) return fail("BLAKE2b-512 is unavailable.");
    prehashed = std::move(*digest);
  }
  // For "ED" the message is the 64-byte digest, for "Ed" the bytes themselves. Both arms become a
  // view, and `prehashed` lives until the function returns.
  if (!ed25519_verifies(key.key, sig.signature, sig.algorithm == "ED" ? prehashed : bytes))
    return fail("The signature does not match the file.");
  // The signed message is the 64 raw signature bytes followed by the comment without its prefix or
  // line end: a 20-byte comment makes 84 bytes.
  if (!ed25519_verifies(key.key, sig.global_signature, sig.signature + sig.trusted_comment))
    return fail("The trusted comment was changed.");
  return sig.trusted_comment;
}

Result<std::string> signed_version(std::string_view trusted_comment) {
  constexpr std::string_view PREFIX = "version:";
  // "file:x\tversion:1.2.0" skips the first field and gives "1.2.0". The prefix must open the
  // field, so "appversion:2" does not match, and a bare "version:" succeeds with an empty string.
  for (;;) {
    const auto tab = trusted_comment.find('\t');
    const std::string_view field = trusted_comment.substr(0, tab);
    if (field.starts_with(PREFIX)) return std::string(field.substr(PREFIX.size()));
    if (tab == std::string_view::npos) return fail("The signature names no version.");
    trusted_comment.remove_prefix(tab + 1);
  }
}

}  // namespace launcher_updates
