#pragma once
// Minisign signatures (Ed25519), checked in process with OpenSSL.
//
// The public key and the signature arrive as base64 of the files minisign
// writes: a key file (untrusted comment, then base64 of "Ed", the 8-byte key
// id and the 32-byte key) and a signature file (untrusted comment; base64 of
// the algorithm, the key id and the 64-byte signature; "trusted comment: "
// and its text; base64 of the 64-byte global signature over the signature
// and the trusted comment). Algorithm "ED" signs the BLAKE2b-512 digest of
// the file, the legacy "Ed" the file itself.
#include <string>
#include <string_view>

#include "runtime/result.hpp"

namespace launcher_updates {

// The signature's trusted comment once both signatures verify with the key
// (the failure texts are technical; callers show their own).
Result<std::string> verify_minisign(std::string_view public_key_base64,
                                    std::string_view signature_base64, std::string_view bytes);

// The version a trusted comment names: its first tab-separated field that
// begins with "version:", without that prefix.
Result<std::string> signed_version(std::string_view trusted_comment);

}  // namespace launcher_updates
