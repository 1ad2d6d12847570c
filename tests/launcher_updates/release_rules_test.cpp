// The feed's manifest rules, the version order, the package rule and the
// signature check with keys made here.
#include <gtest/gtest.h>

#include "json/reader.hpp"
#include "launcher_updates/minisign.hpp"
#include "launcher_updates/release_manifest.hpp"
#include "launcher_updates/semantic_version.hpp"
#include "launcher_updates/staged_update.hpp"
#include "launcher_updates/updater.hpp"
#include "support/launcher_update_fixtures.hpp"
#include "text/base64.hpp"

namespace {

using launcher_updates::FeedUpdate;
using test_support::package_address;
using test_support::UpdateWorld;

const launcher_updates::SemanticVersion RUNNING =
    *launcher_updates::parse_semantic_version("0.15.11");

Result<std::optional<FeedUpdate>> offer(const std::string& text) {
  return launcher_updates::offered_update(json::parse(text).value(), RUNNING);
}

std::string entry(const std::string& version) {
  return R"({"url":")" + package_address(version) + R"(","signature":"sig"})";
}

TEST(SemanticVersion, Precedence) {
  const char* ascending[] = {"0.15.11-alpha", "0.15.11-alpha.1", "0.15.11-alpha.beta",
                             "0.15.11-beta",  "0.15.11-beta.2",  "0.15.11-beta.11",
                             "0.15.11-rc.1",  "0.15.11",         "0.15.12-beta.1",
                             "0.15.12",       "0.16.0",          "1.0.0",
                             "10.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    SCOPED_TRACE(ascending[i]);
    const auto a = launcher_updates::parse_semantic_version(ascending[i]).value();
    const auto b = launcher_updates::parse_semantic_version(ascending[i + 1]).value();
    EXPECT_EQ(launcher_updates::precedence(a, b), std::strong_ordering::less);
  }
  const auto built = launcher_updates::parse_semantic_version("0.15.11+build.7").value();
  EXPECT_EQ(launcher_updates::precedence(built, RUNNING), std::strong_ordering::equal);
  EXPECT_EQ(built.text(), "0.15.11+build.7");
  for (const char* bad : {"", "0.15", "0.15.11.1", "00.15.11", "0.15.11-", "0.15.11-01", "0.15.11+",
                          "0.15.11-a..b", "v0.15.11", "0.15.x", "0.15.11-é"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(launcher_updates::parse_semantic_version(bad));
  }
}

TEST(ReleaseManifest, WhatIsOffered) {
  const struct {
    const char* name;
    std::string manifest;
    std::optional<std::string> offered;  // none: nothing newer
  } cases[] = {
      {"newer", R"({"version":"0.15.12","platforms":{"linux-x86_64":)" + entry("0.15.12") + "}}",
       "0.15.12"},
      {"v prefix", R"({"version":"vv0.16.0","platforms":{"linux-x86_64":)" + entry("0.16.0") + "}}",
       "0.16.0"},
      {"name", R"({"name":"0.15.12","platforms":{"linux-x86_64":)" + entry("0.15.12") + "}}",
       "0.15.12"},
      {"pre-release of the next",
       R"({"version":"0.15.12-beta.1","platforms":{"linux-x86_64":)" + entry("0.15.12-beta.1") +
           "}}",
       "0.15.12-beta.1"},
      {"top-level package",
       R"({"version":"0.15.12","url":")" + package_address("0.15.12") + R"(","signature":"s"})",
       "0.15.12"},
      {"equal", R"({"version":"0.15.11","platforms":{}})", std::nullopt},
      {"lower", R"({"version":"0.15.10","platforms":{"windows-x86_64":)" + entry("0.15.10") + "}}",
       std::nullopt},
      {"pre-release of this", R"({"version":"0.15.11-beta.1","platforms":{}})", std::nullopt},
      {"build metadata only", R"({"version":"0.15.11+build.7","platforms":{}})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto offered = offer(c.manifest);
    ASSERT_TRUE(offered) << offered.error();
    ASSERT_EQ(offered->has_value(), c.offered.has_value());
    if (c.offered) {
      EXPECT_EQ((*offered)->version_text, *c.offered);
      EXPECT_EQ((*offered)->platform_key, "linux-x86_64");
      EXPECT_EQ((*offered)->release, json::parse(c.manifest).value());
    }
  }
}

TEST(ReleaseManifest, WhatIsRefused) {
  const char* refused[] = {
      R"({"version":"0.15.12","platforms":{"windows-x86_64":{"url":"https://x/a","signature":"s"}}})",
      R"({"version":"0.15.12","url":"https://testers-feed.marrowvista.games/a"})",
      R"({"version":"0.15.12","signature":"s"})",
      R"({"version":"0.15.12","pub_date":"2026-12-01 08:30:00","url":"https://x/a","signature":"s"})",
      R"({"version":"0.15.12","pub_date":"2026-02-30T08:30:00Z","url":"https://x/a","signature":"s"})",
      R"({"version":"0.15.12","url":"not a url","signature":"s"})",
      R"({"version":"0.15.12","platforms":{"linux-x86_64":{"url":"https://x/a"}}})",
      R"({"version":"next","url":"https://x/a","signature":"s"})",
      R"({"version":15,"url":"https://x/a","signature":"s"})",
      R"({"url":"https://x/a","signature":"s"})",
      R"({"version":"0.15.12","version":"0.15.13","url":"https://x/a","signature":"s"})",
      R"({"version":"0.15.11","url":"https://x/a"})",
      R"(["0.15.12"])",
  };
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(offer(text));
  }
}

TEST(PackageRule, OnlyTheFeedsOwnAddressAndShortNotes) {
  const auto update = [](std::string url, std::optional<std::string> notes) {
    FeedUpdate u;
    u.version_text = "0.15.12";
    u.download_url = std::move(url);
    u.notes = std::move(notes);
    return u;
  };
  const std::string ok = package_address("0.15.12");
  EXPECT_EQ(ok,
            "https://testers-feed.marrowvista.games/testers/releases/"
            "lanternoak-testers-0.15.12-linux-x86_64");
  EXPECT_TRUE(launcher_updates::check_update_package(update(ok, std::nullopt)));
  EXPECT_TRUE(launcher_updates::check_update_package(update(ok, std::string(12'000, 'n'))));
  std::string cased = ok;
  cased[cased.find("releases")] = 'R';
  for (const auto& bad : {update(ok, std::string(12'001, 'n')), update(cased, std::nullopt),
                          update(ok + "?x", std::nullopt),
                          update("https://testers-feed.marrowvista.games:444/testers/releases/"
                                 "lanternoak-testers-0.15.12-linux-x86_64",
                                 std::nullopt)})
    EXPECT_EQ(launcher_updates::check_update_package(bad).error(),
              "The tester release feed contains an unexpected package. The update was not "
              "installed.");
}

TEST(Signature, TestMadeSignatures) {
  UpdateWorld world;
  const auto updater =
      launcher_updates::Updater::build(launcher_updates::updater_source(world.app), {}).value();
  const std::string package =
      "\x7f"
      "ELF the package";
  std::string flipped = package;
  flipped[3] ^= 0x20;
  const auto offered = [](std::string version, std::string signature) {
    FeedUpdate u;
    u.version = launcher_updates::parse_semantic_version(version).value();
    u.version_text = version;
    u.signature = std::move(signature);
    return u;
  };
  const auto& keys = UpdateWorld::keys();
  const test_support::MinisignKeys other;
  const auto comment = test_support::trusted_comment_for;
  const struct {
    const char* name;
    FeedUpdate update;
    std::string bytes;
    bool passes;
  } cases[] = {
      {"prehashed", offered("0.15.12", keys.sign(package, comment("0.15.12"))), package, true},
      {"legacy", offered("0.15.12", keys.sign(package, comment("0.15.12"), true)), package, true},
      {"v form", offered("0.16.0", keys.sign(package, comment("v0.16.0"))), package, true},
      {"another key", offered("0.15.12", other.sign(package, comment("0.15.12"))), package, false},
      {"a flipped byte", offered("0.15.12", keys.sign(package, comment("0.15.12"))), flipped,
       false},
      {"no version", offered("0.15.12", keys.sign(package, "timestamp:1\tfile:x")), package, false},
      {"another version", offered("0.15.12", keys.sign(package, comment("0.15.13"))), package,
       false},
      {"other build", offered("0.15.12+a", keys.sign(package, comment("0.15.12+b"))), package,
       false},
      {"not base64", offered("0.15.12", "%%%"), package, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<bool>(updater.verify(c.bytes, c.update)), c.passes);
  }
}

// What follows the global signature line is not read, as minisign itself
// does not read it; every other change of the four lines still refuses.
// Debian's minisign judges each variant beside the launcher.
TEST(Signature, LinesAfterTheSignatureAreIgnoredAsMinisignIgnoresThem) {
  const auto& keys = UpdateWorld::keys();
  const std::string package = "MZ the installer";
  const std::string comment = test_support::trusted_comment_for("0.15.12");
  const std::string written = text::decode_base64(keys.sign(package, comment)).value();
  std::vector<std::string> lines;  // each with its line feed
  for (std::size_t at = 0; at < written.size();) {
    const std::size_t end = written.find('\n', at) + 1;
    lines.push_back(written.substr(at, end - at));
    at = end;
  }
  ASSERT_EQ(lines.size(), 4u);
  const auto join = [](const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& part : parts) out += part;
    return out;
  };
  std::string crlf;
  for (const auto& line : lines) crlf += line.substr(0, line.size() - 1) + "\r\n";
  const std::string trimmed_global = lines[3].substr(0, lines[3].size() - 1);
  const struct {
    const char* what;
    std::string file;
    bool passes;
  } cases[] = {
      {"as written", written, true},
      {"a blank line after it", written + "\n", true},
      {"two blank lines after it", written + "\n\n", true},
      {"a Windows blank line after it", written + "\r\n", true},
      {"spaces on a line after it", written + "  \n", true},
      {"text after it", written + "untrusted comment: another\n", true},
      {"Windows line ends", crlf, true},
      {"no final line feed", written.substr(0, written.size() - 1), true},
      {"a blank line before it", "\n" + written, false},
      {"a blank line inside it", join({lines[0], lines[1], "\n", lines[2], lines[3]}), false},
      {"a space after the global signature",
       join({lines[0], lines[1], lines[2], trimmed_global + " \n"}), false},
      {"no global signature", join({lines[0], lines[1], lines[2]}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(keys.minisign_verifies(package, c.file), c.passes) << "minisign's own verdict";
    const auto checked =
        launcher_updates::verify_minisign(keys.public_key(), text::base64(c.file), package);
    EXPECT_EQ(checked.has_value(), c.passes);
    if (checked) {
      EXPECT_EQ(*checked, comment);
    }
  }
}

TEST(FeedAddress, Placeholders) {
  EXPECT_EQ(
      launcher_updates::feed_address(
          "https://h/{{target}}/{{arch}}/%7B%7Bcurrent_version%7D%7D/{{bundle_type}}", "0.15.11+b"),
      "https://h/linux/x86_64/0.15.11%2Bb/unknown");
  EXPECT_EQ(launcher_updates::feed_address(config::UPDATE_FEED_ENDPOINT, "0.15.11"),
            config::UPDATE_FEED_ENDPOINT);
}

}  // namespace
