// The asset table: SipHash, the perfect hash's invariants on a table built
// in code, shared streams, script hashes and page serving.
#include <gtest/gtest.h>

#include <set>

#include "assets/page_serving.hpp"
#include "assets/siphash.hpp"
#include "assets/table_builder.hpp"

namespace {

// SipHash takes its 16-byte key as two little-endian words, so key bytes 00 to 07 become
// 0x0706050403020100 and 08 to 0f become the second word. The last two arguments are the rounds
// per message word and the rounds at the end.
TEST(SipHash, MatchesTheReferenceVectorsWithTwoAndFourRounds) {
  // Key 00..0f; messages of 0 and 1 bytes (00): the 128-bit reference output.
  const std::uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
  auto empty = assets::siphash128(k0, k1, "", 2, 4);
  EXPECT_EQ(empty.h1, 0xe6a825ba047f81a3ULL);
  EXPECT_EQ(empty.h2, 0x930255c71472f66dULL);
  // The length is given because a view made from the bare literal would stop at the zero byte and
  // hash the empty message again.
  auto one = assets::siphash128(k0, k1, std::string_view("\0", 1), 2, 4);
  EXPECT_EQ(one.h1, 0x44af996bd8c187daULL);
  EXPECT_EQ(one.h2, 0x45fc229b11597634ULL);
}

// Builds 297 files: seven fixed ones and 290 artworks. The two SVG files hold the same bytes and
// the other contents all differ, since i * 7919 is unique for each i, so the table needs 296
// streams. The counts in the tests below depend on this list, so a file added here changes them.
std::vector<assets::InputFile> fixture_files() {
  std::vector<assets::InputFile> files;
  files.push_back(
      {"/index.html", "<!doctype html><script type=module src=/assets/index-a.js></script>"});
  files.push_back({"/robots.txt", "User-agent: *\nAllow: /\n"});
  files.push_back({"/icon.svg", "<svg>same</svg>"});
  files.push_back({"/brand/dorvo/mascot/tev-app-icon.svg", "<svg>same</svg>"});
  files.push_back({"/assets/index-a.js", "console.log('a')"});
  files.push_back({"/assets/window-b.js", "console.log('b')"});
  files.push_back({"/assets/index-c.css", "body{}"});
  for (int i = 0; i < 290; ++i)
    files.push_back(
        {"/artwork/game-" + std::to_string(i) + "-320.webp", "RIFF" + std::to_string(i * 7919)});
  return files;
}

// Walks the slots and checks the hash from both sides: the path stored in a slot must hash back to
// that slot, and looking the path up must give a stream that decompresses.
TEST(AssetTable, EveryKeyHasItsOwnSlotAndOnlyItsKeyFindsIt) {
  const auto built = assets::build_asset_table(fixture_files());
  const auto& table = built.table;
  ASSERT_EQ(table.entries.size(), 297u);
  // One displacement serves about five entries, rounded up: (297 + 4) / 5 = 60.
  EXPECT_EQ(table.displacements.size(), (297u + 4) / 5);
  std::set<std::string_view> seen;
  for (std::size_t slot = 0; slot < table.entries.size(); ++slot) {
    const auto& e = table.entries[slot];
    EXPECT_TRUE(seen.insert(e.path).second) << e.path;
    EXPECT_EQ(assets::slot_for(e.path, table.key, table.displacements, table.entries.size()), slot);
    auto stored = assets::lookup_asset(table, e.path);
    ASSERT_TRUE(stored) << e.path;
    EXPECT_TRUE(assets::decompress(*stored)) << e.path;
  }
  // Near misses must find nothing: a change of case, a lost leading slash and a path that was
  // never added. Lookup is exact; the fallbacks belong to page serving.
  EXPECT_FALSE(assets::lookup_asset(table, "/INDEX.html"));
  EXPECT_FALSE(assets::lookup_asset(table, "/Robots.txt"));
  EXPECT_FALSE(assets::lookup_asset(table, "index.html"));
  EXPECT_FALSE(assets::lookup_asset(table, "/missing.js"));
}

TEST(AssetTable, IdenticalFilesShareOneStreamAndScriptsAreHashedInOrder) {
  const auto built = assets::build_asset_table(fixture_files());
  EXPECT_EQ(built.streams, 296u);
  auto a = assets::lookup_asset(built.table, "/icon.svg");
  auto b = assets::lookup_asset(built.table, "/brand/dorvo/mascot/tev-app-icon.svg");
  ASSERT_TRUE(a && b);
  // Compares addresses, not contents: both paths must point at the one stored stream.
  EXPECT_EQ(a->data(), b->data());
  ASSERT_EQ(built.table.script_hashes.size(), 2u);
  std::vector<std::string> expected = {assets::sha256_source("console.log('a')"),
                                       assets::sha256_source("console.log('b')")};
  // The table keeps its script hashes sorted by text, not in file order, so the expected pair is
  // sorted before comparing.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(built.table.script_hashes[0].text, expected[0]);
  EXPECT_EQ(built.table.script_hashes[1].text, expected[1]);
  // A policy source is quoted: 2 quotes, the 7 characters of sha256- and 44 of base64 for 32 bytes
  // make 53.
  EXPECT_EQ(expected[0].size(), 53u);
  // The same files always give the same table.
  EXPECT_EQ(assets::build_asset_table(fixture_files()).key, built.key);
}

TEST(PageServing, FallbacksTypesAndThePolicy) {
  const auto built = assets::build_asset_table(fixture_files());
  const std::string policy =
      "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
      "connect-src ipc: http://127.0.0.1:9";
  struct Case {
    std::string_view request, served, type;
  };
  // Covers the ways a request reaches a file: the root and the empty path give the page, an
  // unknown path such as /library falls back to it, a trailing slash is dropped, and %2D is
  // decoded to a hyphen before the lookup.
  const Case cases[] = {
      {"/", "/index.html", "text/html;charset=utf-8"},
      {"", "/index.html", "text/html;charset=utf-8"},
      {"/library", "/index.html", "text/html;charset=utf-8"},
      {"/assets/index-a.js/", "/assets/index-a.js", "text/javascript"},
      {"/assets/index%2Da.js", "/assets/index-a.js", "text/javascript"},
      {"/assets/index-c.css", "/assets/index-c.css", "text/css"},
      {"/robots.txt", "/robots.txt", "text/plain"},
      {"/index", "/index.html", "text/html;charset=utf-8"},
      {"/artwork/game-3-320.webp", "/artwork/game-3-320.webp", "image/webp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.request));
    auto r = assets::serve_page_asset(built.table, c.request, policy);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->path, c.served);
    EXPECT_EQ(r->content_type, c.type);
    // Only the page carries a policy; scripts, styles, text and images are served without one.
    EXPECT_EQ(r->content_security_policy.has_value(), c.served == "/index.html");
  }
  auto robots = assets::serve_page_asset(built.table, "/robots.txt", policy);
  EXPECT_EQ(robots->body, "User-agent: *\nAllow: /\n");
  auto page = assets::serve_page_asset(built.table, "/", policy);
  const auto& h = built.table.script_hashes;
  // Serving the page appends a script-src to the caller's policy, listing 'self' and then each
  // script hash in table order.
  EXPECT_EQ(*page->content_security_policy,
            "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
            "connect-src ipc: http://127.0.0.1:9; script-src 'self' " +
                std::string(h[0].text) + " " + std::string(h[1].text));

  // Without /index.html the fallback has nothing to serve, so an unknown path becomes an error.
  assets::BuiltTable no_page = assets::build_asset_table({{"/a.js", "x"}});
  auto missing = assets::serve_page_asset(no_page.table, "/b", policy);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "The page is missing from this build.");
}

// An escape that is cut short (%2) or not hexadecimal (%zz) stays as written. Decoded bytes must
// form UTF-8: C3 A9 is kept as one character, while a lone FF becomes the replacement character,
// EF BF BD.
TEST(PageServing, PercentDecodingKeepsBadEscapesAndRepairsUtf8) {
  EXPECT_EQ(assets::percent_decode_path("/a%20b"), "/a b");
  EXPECT_EQ(assets::percent_decode_path("/a%2"), "/a%2");
  EXPECT_EQ(assets::percent_decode_path("/a%zz"), "/a%zz");
  EXPECT_EQ(assets::percent_decode_path("/%C3%A9"), "/\xc3\xa9");
  EXPECT_EQ(assets::percent_decode_path("/%FF"), "/\xef\xbf\xbd");
}

// Runs against the table compiled into the program, so it asserts only what any build's files must
// meet: each path finds its stream, and the root serves the page.
TEST(EmbeddedAssets, TheBuiltInTableServesItsPage) {
  const auto& table = assets::embedded_assets();
  for (const auto& e : table.entries) EXPECT_TRUE(assets::lookup_asset(table, e.path)) << e.path;
  auto page = assets::serve_page_asset(table, "/", "default-src 'self'");
  ASSERT_TRUE(page) << page.error();
  EXPECT_EQ(page->path, "/index.html");
}

}  // namespace
