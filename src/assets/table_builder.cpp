/*
 * Builds the asset table from the page's files: it compresses each distinct content once into a
 * shared blob, then searches for a hash key and displacements that give every path its own slot.
 * The search must compute slots exactly as slot_for does, or lookups would miss. Entries are
 * filled in slot order only after the search succeeds, and the finished table consists of views
 * into the containers returned with it.
 */
#include "assets/table_builder.hpp"

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <map>
#include <random>

#include "assets/siphash.hpp"
#include "runtime/invariant.hpp"
#include "text/base64.hpp"

namespace assets {

namespace {

bool compressible(std::string_view key) {
  for (auto ext : {".webp", ".png", ".jpg", ".jpeg", ".woff2", ".woff", ".gz", ".br"})
    if (key.ends_with(ext)) return false;
  return true;
}

std::string compress(const std::string& bytes, bool text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  // Brotli answers 0 when it can give no bound, so the buffer then gets the input size plus some
  // room.
  if (size == 0) size = bytes.size() + 1024;
  std::string out(size, '\0');
  // Already-compressed formats gain nothing from the slow settings.
  if (!BrotliEncoderCompress(text ? 11 : 2, 22, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    runtime::fatal("brotli could not compress a page file");
  // size went in as the buffer's capacity and came back as the length actually written.
  out.resize(size);
  return out;
}

struct Hashes {
  std::uint32_t g, f1, f2;
};

// Buckets by g, largest first; each bucket gets the first (d1, d2) that
// puts all its keys into free slots.
bool try_place(const std::vector<Hashes>& hashes, std::vector<Displacement>& disps,
               std::vector<std::size_t>& slot_of) {
  const std::size_t n = hashes.size();
  // Rounds up to at most five keys per bucket on average: 11 keys make 3 buckets.
  const std::size_t buckets_len = (n + 4) / 5;
  std::vector<std::vector<std::size_t>> buckets(buckets_len);
  for (std::size_t i = 0; i < n; ++i) buckets[hashes[i].g % buckets_len].push_back(i);
  std::vector<std::size_t> order(buckets_len);
  for (std::size_t i = 0; i < buckets_len; ++i) order[i] = i;
  // Large buckets need several free slots at once, which are easiest to find while the table is
  // still empty.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return buckets[a].size() > buckets[b].size();
  });
  disps.assign(buckets_len, {});
  slot_of.assign(n, SIZE_MAX);
  std::vector<bool> taken(n, false);
  // Marks the slots claimed by the current (d1, d2) attempt. Raising gen makes all older marks
  // stale, so nothing has to be cleared between attempts.
  std::vector<std::uint64_t> generation(n, 0);
  std::uint64_t gen = 0;
  std::vector<std::size_t> slots;
  for (std::size_t b : order) {
    const auto& bucket = buckets[b];
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        ++gen;
        slots.clear();
        bool ok = true;
        for (std::size_t i : bucket) {
          // Must stay the same 32-bit wrapping sum as in slot_for.
          const std::uint32_t mixed = d2 + hashes[i].f1 * d1 + hashes[i].f2;
          const std::size_t slot = mixed % n;
          if (taken[slot] || generation[slot] == gen) {
            ok = false;
            break;
          }
          generation[slot] = gen;
          slots.push_back(slot);
        }
        if (!ok) continue;
        // Slots are taken only once the whole bucket fits, so a rejected pair leaves no trace. An
        // empty bucket accepts the first pair, {0, 0}.
        for (std::size_t k = 0; k < bucket.size(); ++k) {
          taken[slots[k]] = true;
          slot_of[bucket[k]] = slots[k];
        }
        disps[b] = {d1, d2};
        placed = true;
      }
    }
    // No pair suits this bucket; the caller starts over with another hash key.
    if (!placed) return false;
  }
  return true;
}

}  // namespace

// Hashes the file as given, not its brotli stream, because a browser checks a script after
// decoding it. The single quotes belong to the policy syntax.
std::string sha256_source(const std::string& bytes) {
  unsigned char digest[32];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr);
  return "'sha256-" + text::base64(std::string_view(reinterpret_cast<char*>(digest), len)) + "'";
}

BuiltTable build_asset_table(std::vector<InputFile> files, std::uint64_t seed) {
  // Sorting makes the result independent of the input order. Keys must be distinct: two equal ones
  // hash alike under every key, never get separate slots and end at the fatal call below.
  std::sort(files.begin(), files.end(),
            [](const InputFile& a, const InputFile& b) { return a.key < b.key; });
  BuiltTable out;
  out.blob.reserve(4096);  // never in-place storage: the table's view must survive a move

  std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> stream_of_content;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> placement;
  for (const auto& f : files) {
    // Files with equal bytes share one stream, compressed with the setting chosen for the first of
    // their keys.
    auto it = stream_of_content.find(f.bytes);
    if (it == stream_of_content.end()) {
      const std::string stream = compress(f.bytes, compressible(f.key));
      it = stream_of_content
               .emplace(f.bytes, std::pair{static_cast<std::uint32_t>(out.blob.size()),
                                           static_cast<std::uint32_t>(stream.size())})
               .first;
      out.blob += stream;
      ++out.streams;
    }
    // One entry per file, in the sorted order, so that placement[i] belongs to files[i].
    placement.push_back(it->second);
    if (f.key.starts_with("/assets/") && f.key.ends_with(".js"))
      out.script_hash_texts.push_back(sha256_source(f.bytes));
  }
  std::sort(out.script_hash_texts.begin(), out.script_hash_texts.end());

  // A fixed seed gives the same sequence of keys, so equal input leads to the same table.
  std::mt19937_64 rng(seed);
  std::vector<std::size_t> slot_of;
  // Without files there is nothing to place; the table stays empty and lookup_asset finds nothing
  // in it.
  bool placed = files.empty();
  for (int attempt = 0; attempt < 1000 && !placed; ++attempt) {
    out.key = rng();
    std::vector<Hashes> hashes;
    for (const auto& f : files) {
      const auto h = siphash128(0, out.key, f.key);
      hashes.push_back({static_cast<std::uint32_t>(h.h1 >> 32), static_cast<std::uint32_t>(h.h1),
                        static_cast<std::uint32_t>(h.h2)});
    }
    placed = try_place(hashes, out.displacements, slot_of);
  }
  if (!placed) runtime::fatal("no perfect hash found for the page files");

  // All paths get their final place before the entries take views of them; resizing afterwards
  // could leave those views dangling.
  out.paths.resize(files.size());
  out.entries.resize(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) out.paths[slot_of[i]] = files[i].key;
  for (std::size_t i = 0; i < files.size(); ++i)
    out.entries[slot_of[i]] = AssetEntry{{}, placement[i].first, placement[i].second};
  for (std::size_t s = 0; s < files.size(); ++s) out.entries[s].path = out.paths[s];
  for (const auto& t : out.script_hash_texts) out.script_hashes.push_back({HashKind::script, t});
  if (std::any_of(files.begin(), files.end(),
                  [](const InputFile& f) { return f.key == "/index.html"; })) {
    // With a single entry every key falls into slot 0, and page_hash_sources tells them apart by
    // comparing the path.
    out.page_displacements = {{0, 0}};
    out.page_entries = {PageHashEntry{"/index.html", {}}};
  }
  // Apart from the key, these are views of out's own buffers, so the table is good only while
  // those buffers live and stay unchanged.
  out.table = AssetTable{out.displacements,
                         out.entries,
                         out.key,
                         out.script_hashes,
                         PageHashTable{out.page_displacements, out.page_entries},
                         {reinterpret_cast<const std::uint8_t*>(out.blob.data()), out.blob.size()}};
  return out;
}

}  // namespace assets
