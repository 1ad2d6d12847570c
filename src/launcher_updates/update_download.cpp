/*
 * Downloads an offered launcher package into memory, verifies it and only then stages it on disk.
 * The header callback and the body sink run inside the transfer and share three locals with the
 * code after it: the stop reason, the announced length and the bytes so far. Either callback ends
 * the transfer by returning false. After that come the completeness checks, the signature check,
 * the two storage writes and last the ready mark, and a failure at any step skips the rest.
 */
#include "launcher_updates/update_download.hpp"

#include <charconv>

#include "documents/document_store.hpp"
#include "launcher_updates/update_records.hpp"
#include "launcher_updates/update_storage.hpp"
#include "platform/http.hpp"
#include "text/sha256.hpp"

namespace launcher_updates {
namespace {

constexpr std::string_view INTERRUPTED =
    "The update download was interrupted. Check again to retry.";
constexpr std::string_view TOO_LARGE = "This tester package exceeds the supported size.";

// The name is compared exactly, so header names must arrive in lower case. The first match
// decides. A value such as "12, 12", an empty one or one that overflows 64 bits counts as no
// announced length.
std::optional<std::uint64_t> announced_length(const platform::http::Headers& headers) {
  for (const auto& [name, value] : headers) {
    if (name != "content-length") continue;
    std::uint64_t length = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return length;
  }
  return std::nullopt;
}

}  // namespace

Status download_launcher_update(const Updater& updater, const FeedUpdate& update,
                                LauncherUpdates& updates, std::uint64_t generation) {
  platform::http::ClientOptions options;
  options.user_agent = "lanternoak-testers-updater";
  options.connect_timeout = updates.http.package_connect;
  options.request_timeout = updates.http.package_request;
  auto client = platform::http::build_client(std::move(options));
  if (!client) return fail("Could not start the update download.");

  // Why the transfer was stopped from inside it, when it was.
  std::optional<std::string> stopped_with;
  // Stays empty when no usable length was announced. The size comparisons below are then skipped,
  // and only an empty body counts as incomplete.
  std::optional<std::uint64_t> length;
  std::string package;

  platform::http::Request request;
  request.url = update.download_url;
  request.on_headers = [&](long status, const platform::http::Headers& headers) {
    if (status != 200) {
      stopped_with = "The tester package is not available yet. Check again shortly.";
      return false;
    }
    length = announced_length(headers);
    if (length && (*length < 1 || *length > MAX_UPDATE_PACKAGE_BYTES)) {
      stopped_with = std::string(TOO_LARGE);
      return false;
    }
    set_update_total(updates, length);
    return true;
  };
  const auto sink = [&](std::string_view chunk) {
    if (auto go_on = ensure_update_may_continue(updates, generation); !go_on) {
      stopped_with = std::move(go_on.error());
      return false;
    }
    // Tested before appending, so the buffer never grows past the limit; a package of exactly
    // 67,108,864 bytes still passes.
    if (package.size() + chunk.size() > MAX_UPDATE_PACKAGE_BYTES) {
      stopped_with = std::string(TOO_LARGE);
      return false;
    }
    package.append(chunk);
    set_update_downloaded(updates, package.size());
    return true;
  };

  auto response = (*client)->send(request, sink);
  if (!response) return fail(std::string(INTERRUPTED));
  // Comes before the body_end tests, because a transfer stopped by a callback has its own reason,
  // which must win over the general interrupted text.
  if (stopped_with) return fail(std::move(*stopped_with));
  // A body that broke off before its announced length is told as incomplete
  // (below); any other broken transfer, a time-out included, as interrupted.
  const bool short_body = response->body_end == platform::http::BodyEnd::failed &&
                          !response->timed_out && length && package.size() < *length;
  if (response->body_end != platform::http::BodyEnd::complete && !short_body)
    return fail(std::string(INTERRUPTED));
  // The sink checks only when a chunk arrives, so a change after the last chunk is caught here,
  // before anything is staged.
  TRY(ensure_update_may_continue(updates, generation));
  if (package.empty() || (length && package.size() != *length))
    return fail("The update download was incomplete. Check again to retry.");

  if (!updater.verify(package, update))
    return fail(
        "This update did not pass signature verification. Your app is unchanged; please report "
        "this release.");
  const std::string digest = text::sha256_hex(package);
  const auto record = TRY(staged_text(Staged{update.release, digest, package.size()}));
  // A record the next start would refuse to read is never written.
  if (record.size() > MAX_STAGED_RECORD_BYTES)
    return fail(std::string(documents::LOCAL_DATA_FILE_TOO_LARGE));
  TRY(write_update_storage_file(updates.folder, "package.exe", package));
  // Written after the package, so a new record never describes a package that has yet to be saved.
  TRY(write_update_storage_file(updates.folder, "staged.json", record));
  mark_update_ready(updates, {update.version_text, update.notes}, package.size());
  return {};
}

}  // namespace launcher_updates
