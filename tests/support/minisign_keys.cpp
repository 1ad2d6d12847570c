/*
 * Drives the minisign command line through the shell to make a key pair, sign bytes and check
 * signatures, passing data through files in one scratch folder. The free functions build the
 * trusted comment and manifest that go with such a signature; manifest_text takes the signature as
 * the base64 text that sign returns.
 */
#include "support/minisign_keys.hpp"

#include <cstdlib>
#include <stdexcept>

#include "config/application_config.hpp"
#include "json/value.hpp"
#include "text/base64.hpp"

namespace test_support {
namespace {

void run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("failed: " + command);
}

std::string shell_quoted(const std::filesystem::path& p) {
  return "'" + p.string() + "'";
}

}  // namespace

MinisignKeys::MinisignKeys() {
  // -W leaves the secret key without a password, so neither this call nor a later sign stops at a
  // prompt.
  run("minisign -G -W -p " + shell_quoted(folder_ / "key.pub") + " -s " +
      shell_quoted(folder_ / "key.sec"));
  public_key_ = text::base64(read_file(folder_ / "key.pub"));
}

std::string MinisignKeys::sign(std::string_view bytes, std::string_view trusted_comment,
                               bool legacy) const {
  // The counter is atomic and shared with minisign_verifies, so each call gets file names of its
  // own: a first sign uses file-1, a check after it checked-2.
  const int n = ++files_;
  const auto file = folder_ / ("file-" + std::to_string(n));
  const auto comment = folder_ / ("comment-" + std::to_string(n));
  write_file(file, bytes);
  write_file(comment, trusted_comment);
  // The comment goes through a file and a quoted $(cat ...), so its tabs and any shell characters
  // reach minisign unchanged; only trailing newlines are dropped.
  run(std::string("minisign -S ") + (legacy ? "-l " : "") + "-s " +
      shell_quoted(folder_ / "key.sec") + " -m " + shell_quoted(file) + " -x " +
      shell_quoted(file.string() + ".minisig") + " -t \"$(cat " + shell_quoted(comment) + ")\"");
  return text::base64(read_file(file.string() + ".minisig"));
}

bool MinisignKeys::minisign_verifies(std::string_view bytes,
                                     std::string_view signature_file) const {
  const int n = ++files_;
  const auto file = folder_ / ("checked-" + std::to_string(n));
  write_file(file, bytes);
  write_file(file.string() + ".minisig", signature_file);
  const std::string command = "minisign -V -q -p " + shell_quoted(folder_ / "key.pub") + " -m " +
                              shell_quoted(file) + " -x " +
                              shell_quoted(file.string() + ".minisig") + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::string trusted_comment_for(std::string_view version) {
  return "timestamp:1796113800\tfile:lanternoak-testers\tversion:" + std::string(version);
}

std::string package_address(std::string_view version) {
  return std::string(config::UPDATE_FEED_ORIGIN) + "/testers/releases/lanternoak-testers-" +
         std::string(version) + "-linux-x86_64";
}

std::string manifest_text(std::string_view version, std::string_view signature,
                          std::string_view extra_members) {
  json::Value m = json::Value::object();
  m["version"] = std::string(version);
  m["notes"] = "Faster start";
  m["pub_date"] = "2026-12-01T08:30:00Z";
  m["platforms"] = {
      {"linux-x86_64", {{"signature", std::string(signature)}, {"url", package_address(version)}}}};
  std::string text = m.dump();
  // Spliced in as raw text before the closing brace, so "x":1 turns {...} into {...,"x":1}, and a
  // member already present can be repeated.
  if (!extra_members.empty()) text.insert(text.size() - 1, "," + std::string(extra_members));
  return text;
}

}  // namespace test_support
