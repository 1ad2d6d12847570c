/*
 * Pins down the stored form of the library: what the JSON reader accepts, which defaults it fills
 * in, what the writer puts out, and which documents the checks then refuse. Text goes through the
 * reader into records, and records go back through the writer, so most tests compare whole
 * strings. Reading and checking are separate steps: the reader looks at shape and number ranges,
 * while the checks look at version, entry count, keys, hashes and arguments. The check tests
 * therefore build their records directly, starting from a valid entry and changing one thing at a
 * time.
 */
#include "library/library_document.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/record_reading.hpp"

namespace {

using library::Entry;
using library::InstalledVersion;
using library::LibraryDocument;
using library::ManagedInstallation;
using library::OwnedFile;
using test_support::pretty_round_trip;
using test_support::read_error;
using test_support::read_or_fail;

const std::string kUpperSha(64, 'A');
const std::string kLowerSha(64, 'e');

// Every record of the library with every key, pretty as the store writes it.
constexpr std::string_view kFullLibrary = R"({
  "version": 1,
  "entries": {
    "custom-1700000000000": {
      "gameId": "custom-1700000000000",
      "title": "My \"Game\"\t2",
      "executable": "C:\\Games\\My Game\\game.exe",
      "sha256": "ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789",
      "addedAt": 1700000000000,
      "arguments": [
        "--windowed",
        "-w 1280"
      ],
      "workingDirectory": "C:\\Games\\My Game",
      "versionLabel": "1.2 é",
      "custom": true,
      "managed": null,
      "uninstallStarted": false
    },
    "zelda64": {
      "gameId": "zelda64",
      "title": "Zelda 64: Recompiled",
      "executable": "C:\\Lib\\games\\zelda64\\v2\\Zelda64Recompiled.exe",
      "sha256": "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
      "addedAt": 18446744073709551615,
      "arguments": [],
      "workingDirectory": null,
      "versionLabel": "v1.2.2",
      "custom": false,
      "managed": {
        "current": {
          "root": "C:\\Lib\\games\\zelda64\\v2",
          "executable": "C:\\Lib\\games\\zelda64\\v2\\Zelda64Recompiled.exe",
          "version": "v1.2.2",
          "releaseId": 201,
          "assetId": 301,
          "assetName": "Zelda64Recompiled-v1.2.2-Windows.zip",
          "assetUrl": "https://github.com/o/zelda64/releases/download/v1.2.2/Zelda64Recompiled-v1.2.2-Windows.zip",
          "releaseUrl": "https://github.com/o/zelda64/releases/tag/v1.2.2",
          "digest": "1111111111111111111111111111111111111111111111111111111111111111",
          "integritySource": "reviewed-pinned",
          "dependency": {
            "repository": "o/engine",
            "releaseId": 5,
            "assetId": 6,
            "name": "engine.zip",
            "bytes": 1000,
            "url": "https://github.com/o/engine/releases/download/v5/engine.zip",
            "sha256": "2222222222222222222222222222222222222222222222222222222222222222",
            "requiredTag": "v1.2.2",
            "module": "v5U/Game.dll"
          },
          "dataPrepared": true,
          "archiveBytes": 4096,
          "bytes": 30,
          "files": [
            {
              "path": "Zelda64Recompiled.exe",
              "sha256": "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
              "bytes": 10
            },
            {
              "path": "assets/a.bin",
              "sha256": "3333333333333333333333333333333333333333333333333333333333333333",
              "bytes": 20
            }
          ]
        },
        "previous": [
          {
            "root": "C:\\Lib\\games\\zelda64\\v1",
            "executable": "C:\\Lib\\games\\zelda64\\v1\\Zelda64Recompiled.exe",
            "version": "v1.2.1",
            "releaseId": 200,
            "assetId": 300,
            "assetName": "a.zip",
            "assetUrl": "u",
            "releaseUrl": "r",
            "digest": "4444444444444444444444444444444444444444444444444444444444444444",
            "integritySource": "",
            "dependency": null,
            "dataPrepared": false,
            "archiveBytes": 0,
            "bytes": 0,
            "files": []
          }
        ],
        "unkept": [
          {
            "root": "C:\\Lib\\games\\zelda64\\v0",
            "version": "v1.2.0",
            "carriedTo": "C:\\Lib\\games\\zelda64\\v1",
            "removing": false,
            "files": [
              {
                "path": "settings.ini",
                "sha256": "5555555555555555555555555555555555555555555555555555555555555555",
                "bytes": 9
              }
            ],
            "kept": [
              "saves/slot1.sav",
              ".lanternoak-setup.log"
            ],
            "keptCount": 0
          }
        ]
      },
      "uninstallStarted": true
    }
  }
})";

// Byte equality covers more than the values: key order, two-space indentation, escapes, the
// unescaped é and the letter case of hashes must all survive. The second entry's addedAt is
// 18446744073709551615, the largest 64-bit unsigned value, which would be changed by a trip
// through a double.
TEST(LibraryDocument, FullFixtureIsWrittenBackByteIdentical) {
  EXPECT_EQ(pretty_round_trip<LibraryDocument>(kFullLibrary), kFullLibrary);
  const auto doc = read_or_fail<LibraryDocument>(kFullLibrary);
  // Reading does not run this check, so it is called separately. It also shows that an upper-case
  // hash is accepted as stored.
  EXPECT_TRUE(library::check_library_document(doc));
  // This is a reference into doc, so doc has to stay alive and unchanged while it is used.
  const Entry& zelda = doc.entries.at("zelda64");
  // Stops the test before the lines below dereference an absent installation.
  ASSERT_TRUE(zelda.managed);
  EXPECT_EQ(zelda.managed->current.files.size(), 2u);
  EXPECT_EQ(zelda.managed->current.dependency->module, "v5U/Game.dll");
  EXPECT_EQ(zelda.managed->previous.at(0).version, "v1.2.1");
  EXPECT_EQ(zelda.managed->unkept.at(0).kept.size(), 2u);
  EXPECT_EQ(doc.entries.at("custom-1700000000000").working_directory,
            std::filesystem::path("C:\\Games\\My Game"));
  EXPECT_TRUE(zelda.uninstall_started);
  EXPECT_FALSE(doc.entries.at("custom-1700000000000").uninstall_started);
}

// Optional keys may be missing on reading but are written out in full, with null for an absent
// value and empty lists kept. A default document already has version 1.
TEST(LibraryDocument, EmptyLibraryAndMinimalEntryAreWrittenWithEveryKey) {
  EXPECT_EQ(json::write_text(LibraryDocument{}, json::Form::pretty).value(),
            "{\n  \"version\": 1,\n  \"entries\": {}\n}");
  // These four keys are the required ones. The unknown key holds a nested object and list, so the
  // reader has to skip a whole value, not just a single token.
  const auto entry = read_or_fail<Entry>(
      R"({"gameId":"g","title":"T","executable":"/x","sha256":"s","unknown":{"a":[1]}})");
  EXPECT_EQ(
      json::write_text(entry, json::Form::compact).value(),
      R"({"gameId":"g","title":"T","executable":"/x","sha256":"s","addedAt":0,"arguments":[],)"
      R"("workingDirectory":null,"versionLabel":"","custom":false,"managed":null,)"
      R"("uninstallStarted":false})");
  // Four values are enough in the array form, as with the object form.
  EXPECT_EQ(read_or_fail<Entry>(R"(["g","T","/x","s"])"), entry);
}

// A library written before copies of unkept versions were named loads as it
// did, with none, and is written back with the list; a copy needs its folder.
TEST(LibraryDocument, InstallationsWithoutUnkeptCopiesLoadAndCopiesNeedTheirFolder) {
  // One version in its shortest object form, without integritySource, dependency, dataPrepared and
  // archiveBytes. It is embedded as it stands in both the object and the array form below.
  const std::string v =
      R"({"root":"/r","executable":"/r/x","version":"v","releaseId":1,"assetId":2,"assetName":"n",)"
      R"("assetUrl":"u","releaseUrl":"r","digest":"d","bytes":0,"files":[]})";
  // The array form has just two values, current and previous; the third, unkept, may be left off
  // because it is last and has a default.
  for (const std::string& old : {R"({"current":)" + v + R"(,"previous":[]})", "[" + v + ",[]]"}) {
    const auto managed = read_or_fail<ManagedInstallation>(old);
    EXPECT_TRUE(managed.unkept.empty()) << old;
    // Checks the end of the text alone, since unkept is the last key written.
    EXPECT_TRUE(
        json::write_text(managed, json::Form::compact).value().ends_with(R"(,"unkept":[]})"))
        << old;
  }
  // The root alone is enough for a copy. Every other key gets a default, and carriedTo is written
  // as null when absent.
  const auto copy = read_or_fail<library::UnkeptCopy>(R"({"root":"/r"})");
  EXPECT_EQ(json::write_text(copy, json::Form::compact).value(),
            R"({"root":"/r","version":"","carriedTo":null,"removing":false,"files":[],"kept":[],)"
            R"("keptCount":0})");
  // Having some other key present does not help: without root the copy is refused.
  EXPECT_EQ(read_error<library::UnkeptCopy>(R"({"removing":true})"), "missing field `root`");
}

// The four keys left out here are integritySource, dependency, dataPrepared and archiveBytes. They
// must come back in their fixed places among the others, not at the end.
TEST(LibraryDocument, VersionRecordDefaultsAreWrittenBack) {
  const auto version = read_or_fail<InstalledVersion>(
      R"({"root":"/r","executable":"/r/x","version":"v","releaseId":1,"assetId":2,"assetName":"n",)"
      R"("assetUrl":"u","releaseUrl":"r","digest":"d","bytes":0,"files":[]})");
  EXPECT_EQ(
      json::write_text(version, json::Form::compact).value(),
      R"({"root":"/r","executable":"/r/x","version":"v","releaseId":1,"assetId":2,"assetName":"n",)"
      R"("assetUrl":"u","releaseUrl":"r","digest":"d","integritySource":"","dependency":null,)"
      R"("dataPrepared":false,"archiveBytes":0,"bytes":0,"files":[]})");
  // The array form: the first nine and the last two values are required.
  EXPECT_EQ(
      read_error<InstalledVersion>(R"(["/r","/r/x","v",1,2,"n","u","r","d","",null,false,0,0])"),
      "invalid length 14, expected struct InstalledVersion with 15 elements");
  EXPECT_EQ(read_or_fail<InstalledVersion>(
                R"(["/r","/r/x","v",1,2,"n","u","r","d","",null,false,0,0,[]])"),
            version);
}

// Compares exact messages, so a change of wording or of the order of checks in the reader shows up
// here. For a fault deep inside the document the message names the innermost field or type, not
// the path to it. Leaving a key out and giving it null are different: arguments may be absent, but
// null for it is refused.
TEST(LibraryDocument, ReaderRefusals) {
  // The required keys of an entry without the braces around them, so that each case can append the
  // one key it tests.
  const std::string entry = R"("gameId":"g","title":"T","executable":"/x","sha256":"s")";
  // Nine of the eleven required keys of a version. The other two, bytes and files, are left to the
  // cases, so that one of them can be omitted on purpose.
  const std::string version =
      R"("root":"/r","executable":"/r/x","version":"v","releaseId":1,"assetId":2,"assetName":"n",)"
      R"("assetUrl":"u","releaseUrl":"r","digest":"d")";
  // The error "accepted" marks text that must be read without an error. It is used for the upper
  // edge of a range, such as version 4294967295, the largest 32-bit unsigned value, while
  // 4294967296 is refused.
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      // The document.
      {R"({"entries":{}})", "missing field `version`"},
      {R"({"version":1})", "missing field `entries`"},
      {R"({"version":1,"version":1,"entries":{}})", "duplicate field `version`"},
      {R"({"version":4294967296,"entries":{}})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"version":4294967295,"entries":{}})", "accepted"},
      {R"({"version":-1,"entries":{}})", "invalid value: integer `-1`, expected u32"},
      {R"({"version":1.0,"entries":{}})", "invalid type: floating point `1.0`, expected u32"},
      {R"({"version":1,"entries":null})", "invalid type: null, expected a map"},
      {R"({"version":1,"entries":[]})", "invalid type: sequence, expected a map"},
      {R"([1])", "invalid length 1, expected struct Document with 2 elements"},
      {R"([1,{},0])", "invalid length 3, expected fewer elements in array"},
      {R"([1,{}])", "accepted"},
      {"7", "invalid type: integer `7`, expected struct Document"},
      // An entry.
      {R"({"version":1,"entries":{"g":{}}})", "missing field `gameId`"},
      {R"({"version":1,"entries":{"g":[]}})",
       "invalid length 0, expected struct Entry with 11 elements"},
      {R"({"version":1,"entries":{"g":{"gameId":"g","title":"T","executable":"/x"}}})",
       "missing field `sha256`"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"title":"U"}}})",
       "duplicate field `title`"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"versionLabel":null}}})",
       "invalid type: null, expected a string"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"arguments":null}}})",
       "invalid type: null, expected a sequence"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"addedAt":null}}})",
       "invalid type: null, expected u64"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"addedAt":-5}}})",
       "invalid value: integer `-5`, expected u64"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"addedAt":1e3}}})",
       "invalid type: floating point `1000.0`, expected u64"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"custom":null}}})",
       "invalid type: null, expected a boolean"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"arguments":["a",1]}}})",
       "invalid type: integer `1`, expected a string"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"workingDirectory":3}}})",
       "invalid type: integer `3`, expected path string"},
      {R"({"version":1,"entries":{"g":["g","T","/x"]}})",
       "invalid length 3, expected struct Entry with 11 elements"},
      {R"({"version":1,"entries":{"g":["g","T","/x","s","0",[],null,"",false,null]}})",
       "invalid type: string \"0\", expected u64"},
      {R"({"version":1,"entries":{"g":["g","T","/x","s",0,[],null,"",false,null,1]}})",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"version":1,"entries":{"g":["g","T","/x","s",0,[],null,"",false,null,false,1]}})",
       "invalid length 12, expected fewer elements in array"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"managed":true}}})",
       "invalid type: boolean `true`, expected struct ManagedInstallation"},
      // A managed installation and its versions.
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"managed":{"current":{)" + version +
           R"(,"bytes":0,"files":[]}}}}})",
       "missing field `previous`"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"managed":[{)" + version +
           R"(,"bytes":0,"files":[]}]}}})",
       "invalid length 1, expected struct ManagedInstallation with 3 elements"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"managed":{"previous":[],"current":{)" +
           version + R"(,"files":[]}}}}})",
       "missing field `bytes`"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"managed":{"previous":[],"current":{)" +
           version + R"(,"bytes":0}}}}})",
       "missing field `files`"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"managed":{"previous":[],"current":{)" +
           version + R"(,"bytes":0,"files":[],"integritySource":null}}}}})",
       "invalid type: null, expected a string"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"managed":{"previous":[],"current":{)" +
           version + R"(,"bytes":0,"files":[],"dataPrepared":null}}}}})",
       "invalid type: null, expected a boolean"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"managed":{"previous":[],"current":{)" +
           version + R"(,"bytes":0,"files":[],"archiveBytes":null}}}}})",
       "invalid type: null, expected u64"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"managed":{"previous":[],"current":{)" +
           version + R"(,"bytes":0,"files":[],"dependency":{"repository":"o/e"}}}}}})",
       "missing field `releaseId`"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"managed":{"previous":[],"current":{)" +
           version + R"(,"bytes":0,"files":[["a","s"]]}}}}})",
       "invalid length 2, expected struct OwnedFile with 3 elements"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"managed":{"previous":[],"current":{)" +
           version + R"(,"bytes":0,"files":[{"path":"a","sha256":"s","bytes":1,"bytes":1}]}}}}})",
       "duplicate field `bytes`"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"managed":{"previous":[],"current":{)" +
           version + R"(,"bytes":0,"files":[[]]}}}}})",
       "invalid length 0, expected struct OwnedFile with 3 elements"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"managed":{"previous":[],"current":[]}}}})",
       "invalid length 0, expected struct InstalledVersion with 15 elements"},
      {R"({"version":1,"entries":{"g":{)" + entry + R"(,"managed":{"previous":null,"current":{)" +
           version + R"(,"bytes":0,"files":[]}}}}})",
       "invalid type: null, expected a sequence"},
  };
  // Every case is read as a whole document, even when it tests an inner record, so the error must
  // come up unchanged through all the levels above it.
  for (const auto& c : cases) EXPECT_EQ(read_error<LibraryDocument>(c.text), c.error) << c.text;
}

// The reader neither trims nor refuses a longer list of previous versions: four go in and four
// come out. A limit added to the reader would drop records of installed versions or stop such a
// file from loading.
TEST(LibraryDocument, FourKeptVersionsInAFileLoadUnchanged) {
  const std::string v =
      R"({"root":"/r","executable":"/r/x","version":"v","releaseId":1,"assetId":2,"assetName":"n",)"
      R"("assetUrl":"u","releaseUrl":"r","digest":"d","bytes":0,"files":[]})";
  // The same version text is used four times, so equal records in the list are not merged either.
  const auto managed = read_or_fail<ManagedInstallation>(R"({"current":)" + v + R"(,"previous":[)" +
                                                         v + "," + v + "," + v + "," + v + "]}");
  EXPECT_EQ(managed.previous.size(), 4u);
}

// The messages compared in the tests above carry no position; reading from text appends one.
TEST(LibraryDocument, ErrorsFromTextCarryTheirPosition) {
  auto r = json::read_text<LibraryDocument>("{\n  \"version\": 1,\n  \"version\": 1\n}");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "duplicate field `version` at line 3 column 11");
}

// A repeated game id inside entries is treated differently from a repeated field of a record: the
// field is an error, while the later game replaces the earlier one.
TEST(LibraryDocument, LaterEntryOfARepeatedGameIdWinsAndUnknownKeysAreDropped) {
  const auto doc = read_or_fail<LibraryDocument>(
      R"({"version":1,"note":"x","entries":{"g":{"gameId":"g","title":"A","executable":"/a","sha256":"s"},)"
      R"("g":{"gameId":"g","title":"B","executable":"/b","sha256":"s","eta":5}}})");
  ASSERT_EQ(doc.entries.size(), 1u);
  EXPECT_EQ(doc.entries.at("g").title, "B");
  // Unknown keys are not carried along, so reading a file and writing it back loses them. The two
  // names searched for occur in no known key, so a match could come from nothing else.
  const auto text = json::write_text(doc, json::Form::compact).value();
  EXPECT_EQ(text.find("note"), std::string::npos);
  EXPECT_EQ(text.find("eta"), std::string::npos);
}

// JSON text has to be Unicode, so writing returns an error instead of altering the path. A
// replaced character would make the stored path point to another file.
TEST(LibraryDocument, PathsThatAreNotUnicodeCannotBeWritten) {
  Entry entry;
  // The byte 0xff never occurs in valid UTF-8.
  entry.executable = std::filesystem::path("/games/\xff.exe");
  EXPECT_EQ(json::write_text(entry, json::Form::pretty).error(),
            "path contains invalid UTF-8 characters");
  // The executable is made valid again first, so the next error can come from the working folder
  // alone. Its last byte, 0xc3, opens a two-byte character that never ends.
  entry.executable = "/games/ok.exe";
  entry.working_directory = std::filesystem::path("/games/\xc3");
  EXPECT_EQ(json::write_text(entry, json::Form::pretty).error(),
            "path contains invalid UTF-8 characters");
}

// A valid stored entry under its own key.
Entry stored_entry(const std::string& id) {
  // The tests below change one thing in this entry, so it has to pass every check by itself. The
  // game id equals the key it will be stored under, and the hash has 64 hexadecimal digits.
  Entry e;
  e.game_id = id;
  e.title = "T";
  e.executable = "/x";
  e.sha256 = std::string(64, 'a');
  return e;
}

// Builds a document that is valid apart from its size. The ids run from game-0 to game-(count -
// 1), all different, so no insertion is dropped and the number of entries is exactly count.
LibraryDocument document_of(std::size_t count) {
  LibraryDocument doc;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string id = "game-" + std::to_string(i);
    doc.entries.emplace(id, stored_entry(id));
  }
  return doc;
}

// The limit is inclusive: 500 entries pass and 501 fail. A wrong version gives the same message as
// too many entries, so the version cases keep the count at one or zero to leave the version as the
// sole cause.
TEST(LibraryChecks, VersionAndEntryCount) {
  EXPECT_TRUE(library::check_library_document(document_of(0)));
  EXPECT_TRUE(library::check_library_document(document_of(500)));
  EXPECT_EQ(library::check_library_document(document_of(501)).error(),
            "Unsupported library version or size.");
  // Version 2 is refused as well as version 0, so a version other than 1 is not read as if it were
  // the current form.
  auto v2 = document_of(1);
  v2.version = 2;
  EXPECT_EQ(library::check_library_document(v2).error(), "Unsupported library version or size.");
  auto v0 = document_of(0);
  v0.version = 0;
  EXPECT_EQ(library::check_library_document(v0).error(), "Unsupported library version or size.");
}

// Each case breaks at most one rule, so a failure points to that rule. Where the key itself is at
// fault, the entry's gameId is set to the same text; otherwise the rule that both must match would
// refuse it first.
TEST(LibraryChecks, StoredEntryRules) {
  struct Case {
    const char* name;
    std::string key;
    Entry entry;
    bool ok;
  };
  // Returns a changed copy of the valid entry for g. The change works on a local object, so no
  // case affects another.
  auto with = [](auto change) {
    Entry e = stored_entry("g");
    change(e);
    return e;
  };
  // Exactly at the limit for keys; adding one character gives the 101 that are refused.
  const std::string long_id(100, 'a');
  const Case cases[] = {
      {"plain", "g", stored_entry("g"), true},
      {"100-character key", long_id, stored_entry(long_id), true},
      {"101-character key", long_id + "a", stored_entry(long_id + "a"), false},
      {"empty key", "", stored_entry(""), false},
      {"upper-case key", "G", stored_entry("G"), false},
      {"key differs from gameId", "h", stored_entry("g"), false},
      {"upper-case sha256", "g", with([](Entry& e) { e.sha256 = std::string(64, 'F'); }), true},
      {"mixed-case sha256", "g",
       with([](Entry& e) { e.sha256 = std::string(32, 'F') + std::string(32, 'c'); }), true},
      {"63-digit sha256", "g", with([](Entry& e) { e.sha256 = std::string(63, 'a'); }), false},
      {"65-digit sha256", "g", with([](Entry& e) { e.sha256 = std::string(65, 'a'); }), false},
      {"sha256 with g", "g", with([](Entry& e) { e.sha256 = std::string(63, 'a') + "g"; }), false},
      {"32 arguments", "g", with([](Entry& e) { e.arguments.assign(32, "a"); }), true},
      {"33 arguments", "g", with([](Entry& e) { e.arguments.assign(33, "a"); }), false},
      {"1,024-byte argument", "g", with([](Entry& e) { e.arguments = {std::string(1024, 'x')}; }),
       true},
      {"1,025-byte argument", "g", with([](Entry& e) { e.arguments = {std::string(1025, 'x')}; }),
       false},
      {"NUL in an argument", "g", with([](Entry& e) { e.arguments = {std::string("a\0b", 3)}; }),
       false},
      {"title, paths and label are not checked", "g", with([](Entry& e) {
         // An empty title, an empty executable and a label of 500 line feeds all pass, so code
         // that uses a loaded entry cannot rely on this check for those fields.
         e.title = "";
         e.executable = "";
         e.version_label = std::string(500, '\n');
       }),
       true},
  };
  for (const auto& c : cases) {
    // The rule is tested twice, once directly and once through a document with this single entry,
    // so the document check cannot skip the entry check unnoticed.
    EXPECT_EQ(library::is_valid_stored_entry(c.key, c.entry), c.ok) << c.name;
    // A new document for each case keeps an invalid entry from an earlier case out of the result.
    LibraryDocument doc;
    doc.entries.emplace(c.key, c.entry);
    const auto checked = library::check_library_document(doc);
    // Turns success into the word ok, so that both outcomes are compared as text and a wrong
    // message fails as clearly as a wrong verdict.
    EXPECT_EQ(checked ? std::string("ok") : checked.error(),
              c.ok ? "ok" : "The local library contains an invalid entry.")
        << c.name;
  }
}

// The limit counts the entries there would be after the change. Storing under an id that is
// already present keeps the count at 500, while a new id would make it 501.
TEST(LibraryChecks, EntryLimitAllowsReplacingButNotAddingAtFiveHundred) {
  const auto full = document_of(500).entries;
  // The last of the ids from game-0 to game-499, so it is present and would be replaced.
  EXPECT_TRUE(library::check_entry_limit(full, "game-499"));
  EXPECT_EQ(library::check_entry_limit(full, "new-game").error(),
            "The local library limit is 500 executable shortcuts.");
  // With 499 entries a new one still fits and brings the library to exactly 500.
  EXPECT_TRUE(library::check_entry_limit(document_of(499).entries, "new-game"));
}

// The prefix with its hyphen decides, and nothing has to follow it: "custom-" alone counts as
// custom, while "custom" without the hyphen does not.
TEST(LibraryChecks, CustomIds) {
  EXPECT_TRUE(library::is_custom_game_id("custom-1700000000000"));
  EXPECT_TRUE(library::is_custom_game_id("custom-"));
  EXPECT_FALSE(library::is_custom_game_id("custom"));
  EXPECT_FALSE(library::is_custom_game_id("zelda64"));
}

}  // namespace
