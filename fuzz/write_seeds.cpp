// Writes each fuzz target's seed corpus from the test builders and
// fixtures, one folder per target (write_seeds DIR → DIR/<target>/seed-N;
// the save readers' from their samples):
// valid files, and damaged ones where a check has something to refuse.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "charts/chart_cache.hpp"
#include "covers/cover_image.hpp"
#include "downloads/download_queue_document.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "launcher_updates/update_records.hpp"
#include "library/library_document.hpp"
#include "notifications/notification_history.hpp"
#include "preferences/preferences_document.hpp"
#include "progress/automatic_progress_document.hpp"
#include "releases/bundled_repository.hpp"
#include "releases/release_cache.hpp"
#include "releases/reviewed_release_snapshot.hpp"
#include "support/backup_fixture.hpp"
#include "support/chart_documents.hpp"
#include "support/image_fixtures.hpp"
#include "support/launch_fixtures.hpp"
#include "support/minisign_keys.hpp"
#include "support/release_replies.hpp"
#include "support/saves/reader_samples.hpp"
#include "support/zip_writer.hpp"

using namespace test_support::saves;
using test_support::zip_file;
using test_support::zip_folder;
using test_support::ZipEntrySpec;

namespace {

// A selector byte the target reads first, then the rest of the input.
Bytes picked(std::uint8_t pick, std::string_view rest) {
  // The braces make a vector of one element that holds the pick. Parentheses would ask for that
  // many zero bytes instead.
  Bytes bytes{pick};
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  return bytes;
}

// Texts split at NUL bytes, as the targets with several inputs take them.
Bytes joined(std::initializer_list<std::string_view> parts) {
  // A std::string keeps embedded NUL bytes, so the separators survive until the final copy into
  // Bytes.
  std::string text;
  for (const auto part : parts) {
    // The first part is known by its data pointer, and each part that starts elsewhere gets a NUL
    // in front. Three parts thus give two NULs, and an empty last part leaves the text ending in a
    // NUL, which the staging-journal seeds use to close their last name.
    if (part.data() != parts.begin()->data()) text.push_back('\0');
    text.append(part);
  }
  return bytes_of(text);
}

// zip_file builds the entry and only the deflate flag is changed, so stored and compressed entries
// can stand side by side in one archive.
ZipEntrySpec deflated(std::string name, std::string data) {
  auto entry = zip_file(std::move(name), std::move(data));
  entry.deflate = true;
  return entry;
}

// Each inner list becomes an archive of its own. A refusal of one bad entry then can't keep the
// fuzzer from starting at the others.
std::vector<Bytes> zip_seeds() {
  // In code page 437 the byte 0x82 is an e with an acute accent. This entry leaves the UTF-8 flag
  // alone, while the next one spells the same name as C3 A9 and sets it, so both ways of reading a
  // name are seeded.
  auto named_437 = zip_file("caf\x82/menu.txt", "1");
  auto named_utf8 = zip_file("caf\xc3\xa9/menu.txt", "1");
  named_utf8.utf8_flag = true;
  auto link = zip_file("link", "Game.exe");
  // Octal 0120000 is the Unix file type of a symbolic link and 0777 its permissions. The entry's
  // data, Game.exe, is then the link's target.
  link.unix_mode = 0120777;
  auto lying = deflated("data.bin", std::string(4096, 'x'));
  // The data inflates to 4096 bytes while the entry declares 100, so a reader that sizes its
  // output by the declaration meets more than it expects.
  lying.declared_size = 100;
  auto bad_crc = zip_file("crc.bin", "abc");
  // The CRC-32 of "abc" is not 1, so this entry reads well up to the checksum comparison.
  bad_crc.declared_crc = 1;
  // Two million zero bytes deflate to a tiny fraction of their size, which keeps the seed small
  // while its output is large.
  auto bomb = deflated("bomb.bin", std::string(2'000'000, '\0'));
  // The path rows differ in how they leave the folder: with a slash, with backslashes, from the
  // root or from a drive. For example, sub\..\..\escape.txt goes down one level and up two, so it
  // ends one level above the start. Later rows hold Windows device names, one with a superscript
  // digit, two names that differ only in case, a name of 481 characters and one that ends in a dot
  // and a blank.
  const std::vector<std::vector<ZipEntrySpec>> archives = {
      {zip_file("Game.exe", "MZ"), zip_folder("data/"), deflated("data/level.dat", "level 1")},
      {zip_file("Game.exe", "MZ"), named_437, named_utf8},
      {zip_file("Game.exe", "MZ"), link},
      {zip_file("../escape.txt", "x")},
      {zip_file("sub\\..\\..\\escape.txt", "x")},
      {zip_file("/etc/escape", "x"), zip_file("C:/escape", "x")},
      {zip_file("CON.txt", "x"), zip_file("lpt\xc2\xb9", "x")},
      {zip_file("Game.exe", "MZ"), zip_file("game.EXE", "MZ")},
      {zip_file(std::string(481, 'a'), "x")},
      {zip_file(".lanternoak-owned", "x"), zip_file("name. ", "x")},
      {zip_file("Game.exe", "MZ"), lying},
      {zip_file("Game.exe", "MZ"), bad_crc},
      {zip_file("Game.exe", "MZ"), bomb},
  };
  std::vector<Bytes> seeds;
  for (const auto& entries : archives) seeds.push_back(bytes_of(test_support::zip_bytes(entries)));
  return seeds;
}

// The first byte picks the game, as the target reads it.
std::vector<Bytes> release_seeds() {
  std::vector<Bytes> seeds;
  // The number is stored beside the game instead of being counted in the loop, so a skipped game
  // doesn't shift the picks of those after it. The pairs must agree with the order in which the
  // target numbers its games.
  const std::pair<std::uint8_t, std::string_view> games[] = {
      {0, "zelda64"},
      {1, "sd-gundam-dimension-war-recompiled"},
      {2, "sonic-mania-decompilation"},
      {3, "rigelengine"},
      {4, "openenroth"}};
  for (const auto& [pick, game] : games) {
    const auto repository = releases::parse_bundled_repository(game);
    // A name that doesn't parse costs only its own two seeds; the loop goes on with the next game.
    if (!repository) continue;
    const std::string one = test_support::release_json(*repository, "Game-Windows-x64.zip");
    seeds.push_back(picked(pick, one));
    // The same release again, now second in an array behind one whose asset is notes.txt. Each
    // game thus seeds both shapes of input, a single object and a list.
    seeds.push_back(picked(
        pick,
        "[" + test_support::release_json(*repository, "notes.txt", true, 1) + "," + one + "]"));
  }
  // Pick 0 once more, with the repository and the asset name written out instead of derived from
  // the bundled name.
  seeds.push_back(picked(0, test_support::release_json("Zelda64Recomp/Zelda64Recomp",
                                                       "Zelda64Recompiled-Windows.zip")));
  // Pick 5 is one past the last game in the table, 4. Its object has tag_name twice, first "a" and
  // then "b", which seeds the handling of duplicate keys.
  seeds.push_back(
      picked(5, R"({"id":1,"tag_name":"a","tag_name":"b","html_url":"x","assets":[]})"));
  return seeds;
}

std::string compact(const json::Value& value) {
  // The result is dereferenced without a test, so callers must pass a value that can be written.
  return *json::write(value, json::Form::compact);
}

// The first byte: bit 0 history, bit 1 "releases", bits 2-3 the period,
// bit 4 the snapshot, bits 5-6 the status.
std::vector<Bytes> chart_seeds() {
  using test_support::chart_reply;
  // The pick of each seed has to describe the reply it goes with. For the second one, 2 | 4 sets
  // bit 1 for "releases" and puts 1 in the period bits, which goes with "30d"; for the third, 8 |
  // 16 puts 2 there for "all" and sets the snapshot bit. 32 | 64 fills both status bits, giving
  // status choice 3 for the error body.
  json::Value compared = chart_reply();
  // The key is added to a complete reply, so this seed differs from the first one only by the
  // earlier document.
  compared["previousDocument"] = test_support::chart_document("interest", "7d", "2024-05-02");
  return {
      picked(0, compact(chart_reply())),
      picked(2 | 4, compact(chart_reply(2, "2024-05-04", "releases", "30d", 3))),
      picked(8 | 16, compact(chart_reply(1, "2024-05-03", "interest", "all"))),
      picked(0, compact(compared)),
      picked(1, R"({"items":[{"day":"2024-05-03","id":"x","publishedAt":"y"}]})"),
      picked(0, R"({"available":false})"),
      picked(32 | 64, R"({"error":"busy"})"),
  };
}

// document_seeds parses the first of these as the manifest of its staged record and dereferences
// the result, so a complete, valid manifest has to stay in front.
std::vector<Bytes> feed_seeds() {
  const test_support::MinisignKeys keys;
  const std::string package = "the new launcher";
  // One signature serves three manifests. Its trusted comment is made for 0.16.0, so in the seeds
  // for v1.0.0-beta.2+build.5 and 0.15.11 the manifest's version differs from the one that was
  // signed.
  const std::string signature = keys.sign(package, test_support::trusted_comment_for("0.16.0"));
  return {
      bytes_of(test_support::manifest_text("0.16.0", signature)),
      bytes_of(test_support::manifest_text("v1.0.0-beta.2+build.5", signature, R"("name":"n")")),
      bytes_of(test_support::manifest_text("0.15.11", signature)),
      bytes_of(R"({"version":"0.16.0","url":"https://feed.invalid/p","signature":"c2ln"})"),
  };
}

// Pretty form is the default; the launcher-update files have to ask for compact. As in compact(),
// the write must succeed, since its result is dereferenced untested.
template <class T>
Bytes written(const T& document, json::Form form = json::Form::pretty) {
  return bytes_of(*json::write_text(document, form));
}

// The documents of the data folder as the launcher writes them, small and
// filled, and the launcher-update files in their compact form.
std::map<std::string, std::vector<Bytes>> document_seeds() {
  auto preferences = preferences::default_preferences_document();
  // The id c1 is what the game's collections list refers to below, so the two must change together
  // for the reference to resolve.
  preferences.collections = {{"c1", "Favourites", "mint", std::nullopt}};
  // Indexing creates the game's entry on first use, and the following lines fill that same entry.
  preferences.games["zelda64"].wishlist = true;
  preferences.games["zelda64"].notes = "notes";
  preferences.games["zelda64"].collections = {"c1"};
  preferences.games["zelda64"].tags = {"Co-op"};
  // The order names zelda64 because it is the one game marked as wished for above.
  preferences.wishlist_order = {"zelda64"};
  preferences.activity["zelda64"].total_seconds = 30;

  library::LibraryDocument library;
  library::Entry entry;
  // The id is used again as the key in library.entries, and its digits repeat added_at, so the
  // three values stay consistent.
  entry.game_id = "custom-1700000000000";
  entry.title = "My Game";
  entry.executable = "/games/my/game.exe";
  // A SHA-256 is 32 bytes, so its hexadecimal text has 64 digits. The repeated letter has the
  // right shape without being the hash of a real file.
  entry.sha256 = std::string(64, 'a');
  entry.added_at = 1'700'000'000'000;
  entry.arguments = {"--windowed"};
  entry.custom = true;
  library.entries["custom-1700000000000"] = entry;

  // The bundled snapshot lends a real release to both the cache and the queue. It must parse and
  // hold at least one entry, because the result and begin() are dereferenced without a test.
  const auto snapshot =
      *releases::read_reviewed_release_snapshot(releases::REVIEWED_RELEASE_SNAPSHOT);
  releases::ReleaseCacheDocument cache{1, {*snapshot.begin()}};

  downloads::DownloadQueueDocument queue;
  downloads::Job job;
  // The job id is the game id, a hyphen and the same milliseconds as created_at below.
  job.id = snapshot.begin()->first + "-1700000000000";
  job.game_id = snapshot.begin()->first;
  job.title = "A game";
  job.release = snapshot.begin()->second;
  // front() on an empty vector is undefined, so a release without assets leaves the job's asset at
  // its default.
  if (!job.release.assets.empty()) job.asset = job.release.assets.front();
  job.status = "paused";
  job.created_at = 1'700'000'000'000;
  queue.jobs = {job};

  notifications::NotificationHistory history;
  history.initialized = true;
  history.seen = {"a"};

  progress::AutomaticProgressDocument journal;
  journal.sources["openmw"] = "/home/user/.local/share/openmw/saves";

  // Entries that pass every check, so a save and reload of real entries is
  // reached: the fuzzer cannot forge a hash.
  const charts::Cache charts{
      {*charts::make_saved(test_support::chart_reply()),
       *charts::make_saved(test_support::chart_reply(2, "2024-05-04", "releases", "30d", 2))}};

  // The manifest comes from the feed seeds, so the staged record holds one with a real signature
  // instead of a hand-written imitation.
  const auto manifest = json::parse(std::string(
      reinterpret_cast<const char*>(feed_seeds().front().data()), feed_seeds().front().size()));
  const launcher_updates::Staged staged{*manifest, std::string(64, 'b'), 16};

  // Most targets get the empty document first and a filled one after it, so the fuzzer starts from
  // both ends. The last chart-cache seed gives its document the hash "00" by hand instead of
  // through make_saved, and so leads to the refusal of an entry.
  return {
      {"document-preferences",
       {written(preferences::default_preferences_document()), written(preferences)}},
      {"document-library", {written(library::LibraryDocument{}), written(library)}},
      {"document-download-queue", {written(downloads::DownloadQueueDocument{}), written(queue)}},
      {"document-notifications", {written(notifications::NotificationHistory{}), written(history)}},
      {"document-automatic-progress",
       {written(progress::AutomaticProgressDocument{}), written(journal)}},
      {"document-release-cache", {written(cache)}},
      {"document-chart-cache",
       {written(charts::Cache{}), written(charts),
        bytes_of(R"({"documents":[{"hash":"00","document":{}}]})")}},
      {"document-update-settings",
       {written(launcher_updates::Options{false}, json::Form::compact),
        bytes_of(R"({"automatic":true})")}},
      {"document-staged-record", {written(staged, json::Form::compact)}},
  };
}

std::vector<Bytes> minisign_seeds() {
  // The second key pair exists for the last seed: it offers other's public key with a signature
  // made by keys, a well-formed input whose key and signature don't belong together.
  const test_support::MinisignKeys keys, other;
  const std::string package = "the new launcher";
  const std::string comment = test_support::trusted_comment_for("0.16.0");
  // The order is public key, signature, package. Strings returned by value live until the whole
  // expression ends, and joined has copied them by then, so its views don't outlive them.
  return {
      joined({keys.public_key(), keys.sign(package, comment), package}),
      joined({keys.public_key(), keys.sign(package, comment, true), package}),
      joined({other.public_key(), keys.sign(package, "timestamp:1"), package}),
  };
}

std::vector<Bytes> request_seeds() {
  // Each fragment ends with its own CRLF, so a request adds just one more CRLF to close its head.
  const std::string host = "Host: 127.0.0.1:5000\r\n";
  const std::string token = "Authorization: Bearer t0ken\r\n";
  // The chunked body sends {"a":1} in two pieces, 5 bytes and then 2, before the closing chunk of
  // size 0; after an edit each size must still match its piece. The request with the foreign Host
  // declares 3,000,000 bytes and sends none, so it can be judged by its head alone.
  return {
      bytes_of("GET /index.html HTTP/1.1\r\n" + host + "Accept-Encoding: gzip, br;q=0.5\r\n\r\n"),
      bytes_of("HEAD /assets/app.js?v=1 HTTP/1.0\r\n" + host + "Accept-Encoding: *;q=0\r\n\r\n"),
      bytes_of("POST /ipc/get_library HTTP/1.1\r\n" + host + token +
               "Origin: http://127.0.0.1:5000\r\nContent-Type: application/json\r\n"
               "Content-Length: 17\r\n\r\n{\"gameId\":\"zelda\"}"),
      bytes_of("POST /ipc/set%20notes HTTP/1.1\r\n" + host + token +
               "Transfer-Encoding: chunked\r\nExpect: 100-continue\r\n\r\n"
               "5\r\n{\"a\":\r\n2\r\n1}\r\n0\r\n\r\n"),
      bytes_of("POST /ipc/x HTTP/1.1\r\nHost: evil.example\r\nContent-Length: 3000000\r\n\r\n"),
      bytes_of("DELETE /ipc/ HTTP/1.1\r\n" + host + token + "\r\n"),
  };
}

std::vector<Bytes> image_seeds() {
  // The samples must number width times height times channels: 3 x 2 x 1 is 6 here, 1 x 1 x 4 is 4
  // for the next image, and 2 x 2 x 4 is 16 for the YCCK one.
  covers::Image grey{3, 2, 1, {0, 50, 100, 150, 200, 250}};
  covers::Image rgba{1, 1, 4, {1, 2, 3, 4}};
  // The 8192 by 8192 seed claims some 67 million pixels, which makes the size limits reachable
  // from a small file. The JPEG appears both plain and with an Exif segment, so the two runs
  // differ only in the metadata.
  return {
      bytes_of(*covers::encode_png(grey)),
      bytes_of(*covers::encode_png(rgba)),
      bytes_of(test_support::png_header_only(8192, 8192)),
      bytes_of(test_support::jpeg_of(8, 6)),
      bytes_of(
          test_support::with_segment(test_support::jpeg_of(8, 6),
                                     test_support::exif_app1(test_support::camera_tiff(6, true)))),
      bytes_of(test_support::ycck_jpeg_from({2, 2, 4, std::vector<std::uint8_t>(16, 200)})),
      bytes_of(test_support::webp_of(5, 7)),
  };
}

// The keys become folder names, so each must match its target's name. Some literals are split in
// two on purpose: a hex escape takes every hex digit that follows, so without the break \x9f would
// swallow the e of "e.txt" and \x7f the E of "ELF".
std::map<std::string, std::vector<Bytes>> seeds() {
  // Some seeds depend on constants in their targets. The range 1000-4999/5000 covers 4999 - 1000 +
  // 1 = 4000 bytes, equal to its Content-Length, and fits the resume from 1000 of 5000 that the
  // response-head target asks about. The first journal lists the two files which that target
  // plants; the second names paths outside the folder and breaks off at data/lev without a closing
  // NUL.
  return {
      {"json-record",
       {bytes_of(R"({"version":1,"entries":[{"id":"a","count":2,"delta":-1,"tags":["x"]}],)"
                 R"("named":{"k":{"id":"b"}},"ratio":0.5,"flag":true})")}},
      {"json-argument",
       {bytes_of(R"({"gameId":"zelda64","path":"/tmp/x","limit":5,"gameId":"b"})")}},
      {"zip-package", zip_seeds()},
      {"archive-path",
       {bytes_of("Game/Data/level.dat"), bytes_of("sub\\dir\\file.txt/"),
        bytes_of("caf\x82/Stra\xc3\x9f"
                 "e.txt"),
        bytes_of("a/../b"), bytes_of("COM\xc2\xb2.log"), bytes_of("con.tar.gz"),
        bytes_of(".lanternoak-x"), bytes_of("x:stream")}},
      {"github-release", release_seeds()},
      {"chart-reply", chart_seeds()},
      {"hub-reply",
       {picked(0, R"({"profile":{"name":"Ann","avatar":null},"b":[1,2.5,"x"],"a":true})"),
        picked(2 | 96, R"({"code":"not_found","error":"No such friend."})"),
        picked(6 | 160, R"({"error":"Slow down.","error":"Later."})"), picked(1 | 224, "[]")}},
      {"feed-manifest", feed_seeds()},
      {"minisign", minisign_seeds()},
      {"semantic-version",
       {joined({"1.2.3-beta.1+abc", "1.2.3"}), joined({"v0.15.11", "0.15.11+x"}),
        joined({"1.0.0-alpha.1", "1.0.0-alpha.beta"}), bytes_of("01.2.3")}},
      {"loopback-request", request_seeds()},
      {"url",
       {bytes_of("https://user:pw@GitHub.com:443/a/./b/../c?q=1#f"),
        joined({"http://127.0.0.1:8080/x/y", "../z?w"}), joined({"https://a.b/c", "//d.e/f"}),
        bytes_of("HTTPS://[::1]:99/%7e"), bytes_of("mailto:x@y")}},
      {"executable-inspection",
       {picked(0, test_support::pe_bytes()), picked(0, test_support::pe_bytes(200, 512)),
        picked(3,
               "\x7f"
               "ELF\x02\x01\x01"),
        picked(3, "#!/bin/sh\nexit 0\n"), picked(1, "#!/bin/sh\n")}},
      {"cover-image", image_seeds()},
      {"staging-journal",
       {joined({"game.exe", "data/level.pak", ""}),
        joined({"game.exe", "../saves.dat", "/etc/passwd", "saves.dat", "data/lev"})}},
      {"mount-table",
       {joined({"22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                "35 22 0:31 / /home/user/share rw - fuse.sshfs host:/ rw,user_id=0\n",
                "/home/user/share/game.exe"}),
        joined({"36 22 0:32 / /mnt/nas rw - cifs //nas/games rw\n", "/mnt/nas/x"})}},
      {"response-head",
       {bytes_of("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 1000-4999/5000\r\n"
                 "Content-Length: 4000\r\n\r\n"),
        bytes_of("HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\nHTTP/2 200\r\n"
                 "content-length: 2000001\r\n\r\n")}},
      {"backup-merge",
       {bytes_of(test_support::BACKUP_FIXTURE),
        bytes_of(R"({"version":1,"entries":[],"preferences":{}})")}},
      {"backup-import",
       {bytes_of(test_support::BACKUP_FIXTURE),
        bytes_of(R"({"version":1,"entries":[],"preferences":{}})"),
        bytes_of(R"({"version":2,"entries":[],"preferences":{}})")}},
  };
}

}  // namespace

int main(int argc, char** argv) {
  // The output folder is the one required argument; any other count ends with status 2 before a
  // file is touched.
  if (argc != 2) return 2;
  auto all = seeds();
  // merge moves over only the keys that are not there yet. If two sources named the same target,
  // the earlier one's seeds would be kept and the later ones dropped, not appended.
  all.merge(document_seeds());
  all.merge(reader_samples());
  for (const auto& [target, files] : all) {
    const auto dir = std::filesystem::path(argv[1]) / target;
    // This creates missing parents too and accepts a folder that exists, so the program can run
    // again over an old corpus.
    std::filesystem::create_directories(dir);
    // Numbering starts at 0 in each folder and opening a file truncates it, so a rerun replaces
    // seeds of the same number. Files with higher numbers stay: after a cut from five seeds to
    // three, seed-3 and seed-4 remain.
    for (std::size_t i = 0; i < files.size(); ++i)
      std::ofstream(dir / ("seed-" + std::to_string(i)), std::ios::binary)
          .write(reinterpret_cast<const char*>(files[i].data()),
                 static_cast<std::streamsize>(files[i].size()));
  }
  return 0;
}
