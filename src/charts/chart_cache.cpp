#include "charts/chart_cache.hpp"

#include "json/key_order.hpp"
#include "json/writer.hpp"
#include "text/sha256.hpp"

namespace charts {

namespace {

constexpr std::size_t HASH_PIECE_BYTES = 64 * 1024;

}  // namespace

Result<std::string> canonical_chart_text(const json::Value& document) {
  // Documents read from the file or the service are already in key order;
  // copying them to sort would double a load's work.
  if (json::has_sorted_keys(document)) return json::write(document, json::Form::compact);
  return json::write(json::with_sorted_keys(document), json::Form::compact);
}

Result<std::string> chart_document_hash(const json::Value& document) {
  if (!json::has_sorted_keys(document))
    return chart_document_hash(json::with_sorted_keys(document));
  // The canonical text goes through the digest in pieces: a document of
  // megabytes is never written out whole only to be hashed and dropped.
  text::Sha256 digest;
  const json::TextSink feed = [&](std::string_view piece) { return digest.update(piece); };
  auto hex = json::stream_text(document, json::Form::compact, feed, HASH_PIECE_BYTES)
                 ? digest.finish_hex()
                 : std::nullopt;
  if (!hex) return fail("Chart data is unavailable.");
  return std::move(*hex);
}

Result<Saved> make_saved(const json::Value& document) {
  auto hash = TRY(chart_document_hash(document));
  return Saved{std::move(hash), json::with_sorted_keys(document)};
}

bool hash_matches(const Saved& saved) {
  auto hash = chart_document_hash(saved.document);
  return hash && *hash == saved.hash;
}

namespace {

// The last member under `key`, as reading a repeated key from a file keeps it.
const json::Value* last_member(const json::Value& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const json::Value* found = nullptr;
  for (const auto& [k, member] : json::members(object))
    if (k == key) found = &member;
  return found;
}

}  // namespace

bool has_chart_identity(const Saved& saved) {
  const json::Value* snapshot = last_member(saved.document, "snapshot");
  if (!snapshot) return false;
  const json::Value* kind = last_member(*snapshot, "kind");
  const json::Value* period = last_member(*snapshot, "period");
  return kind && kind->is_string() && period && period->is_string();
}

bool is_valid_entry(const Saved& saved, const ReplyCheck& accepts) {
  return has_chart_identity(saved) && hash_matches(saved) && accepts(saved.document);
}

void keep_valid_entries(Cache& cache, const ReplyCheck& accepts) {
  std::vector<Saved> kept;
  for (auto& saved : cache.documents) {
    if (kept.size() == MAX_CACHED_CHARTS) break;
    if (is_valid_entry(saved, accepts)) kept.push_back(std::move(saved));
  }
  cache.documents = std::move(kept);
}

json::Value snapshot_id(const json::Value& document) {
  const json::Value* snapshot = last_member(document, "snapshot");
  const json::Value* id = snapshot ? last_member(*snapshot, "id") : nullptr;
  return id ? *id : json::Value(nullptr);
}

void insert_saved(Cache& cache, Saved saved) {
  const json::Value id = snapshot_id(saved.document);
  std::erase_if(cache.documents, [&](const Saved& s) { return snapshot_id(s.document) == id; });
  cache.documents.insert(cache.documents.begin(), std::move(saved));
  if (cache.documents.size() > MAX_CACHED_CHARTS) cache.documents.resize(MAX_CACHED_CHARTS);
}

Result<std::string> cache_file_text(Cache& cache) {
  // Copies read from a file written by hand may hold their members in
  // another order; the file always keeps them by key.
  for (auto& saved : cache.documents) saved.document = json::with_sorted_keys(saved.document);
  for (;;) {
    auto text = json::write_text(cache, json::Form::pretty);
    if (!text) return fail("Chart encoding failed.");
    if (text->size() <= MAX_CHART_CACHE_FILE_BYTES) return text;
    if (cache.documents.size() <= 1) return fail("This chart is too large to save offline.");
    cache.documents.pop_back();
  }
}

}  // namespace charts
