#pragma once
// Builds the three embedded documents from their hand-kept sources and checks
// every rule the launcher relies on, so a mistake in data/ stops the build
// instead of reaching a user.
#include <string>

#include "json/value.hpp"
#include "runtime/result.hpp"

namespace catalogue_gen {

struct Sources {
  json::Value catalogue;  // data/catalogue.json
  json::Value registry;   // data/installer-registry.json
  json::Value releases;   // data/reviewed-releases.json
};

// The documents, each as the value its text is written from.
struct Documents {
  json::Value catalogue;  // array of 50 projects, source key order
  json::Value registry;   // object in catalogue order, digests filled in
  json::Value snapshot;   // object from game id to release, ids ascending
};

Result<Documents> build_documents(const Sources& sources);

// SHA-256 of a text that names what no reviewer has checked: 64 lower-case
// hexadecimal digits that no downloaded file can match.
std::string placeholder_sha256(const std::string& subject);

}  // namespace catalogue_gen
