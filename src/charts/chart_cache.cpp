#include "charts/chart_cache.hpp"

#include "json/key_order.hpp"
#include "json/writer.hpp"
#include "runtime/sha256.hpp"

namespace charts {

Result<std::string> canonical_chart_text(const json::Value& document) {
  return json::write(json::with_sorted_keys(document), json::Form::compact);
}

Result<std::string> chart_document_hash(const json::Value& document) {
  auto text = canonical_chart_text(document);
  if (!text) return fail("Chart data is unavailable.");
  return runtime::sha256_hex(*text);
}

Result<Saved> make_saved(const json::Value& document) {
  auto hash = chart_document_hash(document);
  if (!hash) return fail(std::move(hash.error()));
  return Saved{std::move(*hash), json::with_sorted_keys(document)};
}

bool hash_matches(const Saved& saved) {
  auto hash = chart_document_hash(saved.document);
  return hash && *hash == saved.hash;
}

bool has_chart_identity(const Saved& saved) {
  if (!saved.document.is_object()) return false;
  bool kind = false, period = false, found = false;
  // The last `snapshot` member counts, as it does for a key repeated in a file.
  const json::Value* snapshot = nullptr;
  for (const auto& [key, member] : json::members(saved.document))
    if (key == "snapshot") snapshot = &member, found = true;
  if (!found || !snapshot->is_object()) return false;
  for (const auto& [key, member] : json::members(*snapshot)) {
    if (key == "kind") kind = member.is_string();
    if (key == "period") period = member.is_string();
  }
  return kind && period;
}

}  // namespace charts
