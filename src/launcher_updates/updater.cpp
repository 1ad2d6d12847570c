/*
 * Turns the application's updater settings into an object that asks the feed, verifies packages
 * and installs them. Building validates the endpoints, key and running version once, so the later
 * calls can rely on them. A check tries the endpoints in order and has the reply read against the
 * running version; a stored manifest is judged against that same version. Verification ties the
 * package bytes to the key and to the offered version, and has to be done before install, which
 * does not repeat it.
 */
#include "launcher_updates/updater.hpp"

#include <cstdio>

#include "launcher_updates/minisign.hpp"
#include "platform/http.hpp"

namespace launcher_updates {
namespace {

// A manifest is a few kilobytes; this only keeps a broken feed from filling
// memory.
constexpr std::size_t MAX_FEED_BYTES = 1 << 20;

// The search resumes behind the inserted text, so a value that contains the pattern is not
// expanded again. The pattern must not be empty, or the loop would never end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string percent_encoded(std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    // A plus sign is often decoded as a space in a query, so "1.2.0+5" becomes "1.2.0%2B5". Bytes
    // from 0x80 up are encoded one by one, which is why the loop reads unsigned characters.
    if (c < 0x20 || c == 0x7f || c == '+' || c >= 0x80) {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

std::string feed_address(std::string_view endpoint, std::string_view running_version) {
  std::string address(endpoint);
  const std::string version = percent_encoded(running_version);
  const std::pair<const char*, std::string_view> values[] = {{"current_version", version},
                                                             {"target", "linux"},
                                                             {"arch", "x86_64"},
                                                             {"bundle_type", "unknown"}};
  for (const auto& [name, value] : values)
    replace_all(address, std::string("%7B%7B") + name + "%7D%7D", value);
  for (const auto& [name, value] : values)
    replace_all(address, std::string("{{") + name + "}}", value);
  return address;
}

UpdaterSource updater_source(const commands::Application& app) {
  return {app.context(), app.update_installer()};
}

Result<Updater> Updater::build(const UpdaterSource& source,
                               std::chrono::milliseconds request_timeout) {
  const auto* context = source.context;
  if (!context || !source.installer) return fail("No updater is configured.");
  const auto& plugins = context->config.plugins;
  // Anything but an object is mapped to end(), so a missing plugins section and a missing updater
  // entry fail the same way.
  const auto settings = plugins.is_object() ? plugins.find("updater") : plugins.end();
  if (settings == plugins.end() || !settings->is_object()) return fail("No updater settings.");

  Updater updater;
  if (const auto endpoints = settings->find("endpoints");
      endpoints != settings->end() && endpoints->is_array())
    for (const auto& e : *endpoints) {
      if (!e.is_string()) return fail("An endpoint is not a text.");
      auto url = platform::parse_url(e.get<std::string>());
      // One bad endpoint fails the whole build instead of being skipped. Parsing serves only as
      // the test; the text is stored as configured, with its placeholders, which are filled in at
      // each check.
      if (!url || url->scheme != "https") return fail("Only https endpoints are accepted.");
      updater.endpoints_.push_back(e.get<std::string>());
    }
  if (updater.endpoints_.empty()) return fail("No endpoint is configured.");
  if (const auto key = settings->find("pubkey"); key != settings->end() && key->is_string())
    updater.public_key_ = key->get<std::string>();
  else
    return fail("No public key is configured.");

  auto running = parse_semantic_version(context->config.version);
  if (!running) return fail("The running version is not a semantic version.");
  updater.running_ = std::move(*running);
  // Kept beside the parsed form: the parsed version is for comparing offers, the text for the feed
  // address and the user agent.
  updater.running_text_ = context->config.version;
  updater.request_timeout_ = request_timeout;
  updater.installer_ = source.installer;
  updater.executable_ = TRY(updater.installer_->running_executable());
  return updater;
}

Result<std::optional<FeedUpdate>> Updater::check() const {
  platform::http::ClientOptions options;
  options.user_agent = "lanternoak-testers-updater/" + running_text_;
  options.request_timeout = request_timeout_;
  options.connect_timeout = request_timeout_;
  // No redirect policy: a 3xx reply is the final answer.
  auto client = TRY(platform::http::build_client(std::move(options)));

  for (const auto& endpoint : endpoints_) {
    platform::http::Request request;
    request.url = feed_address(endpoint, running_text_);
    request.headers = {{"Accept", "application/json"}};
    platform::http::CappedBody body(MAX_FEED_BYTES);
    auto response = client->send(request, platform::http::capped_sink(body));
    // No reply, or a status outside 200 to 299, moves on to the next endpoint. A 204 or another
    // 2xx settles the check, so a cut-off or oversized manifest fails without asking the remaining
    // endpoints.
    if (!response) continue;
    if (response->status == 204) return std::optional<FeedUpdate>{};
    if (response->status < 200 || response->status > 299) continue;
    if (response->body_end != platform::http::BodyEnd::complete || body.over_limit())
      return fail("The feed's reply broke off.");
    return read_feed_reply(body.bytes, running_);
  }
  return fail("No endpoint gave a manifest.");
}

Result<std::optional<FeedUpdate>> Updater::rebuild(const json::Value& release) const {
  return offered_update(release, running_);
}

Status Updater::verify(std::string_view package, const FeedUpdate& update) const {
  // The comment is used only once the signature over the package has verified; the version it
  // names could not be relied on before that.
  const auto comment = TRY(verify_minisign(public_key_, update.signature, package));
  const auto signed_text = TRY(signed_version(comment));
  const auto signed_bare = without_v_prefix(signed_text);
  const auto offered_bare = without_v_prefix(update.version_text);
  const auto a = parse_semantic_version(signed_bare);
  const auto b = parse_semantic_version(offered_bare);
  // Build metadata included: a signature names exactly one build.
  const bool same = a && b ? *a == *b : signed_bare == offered_bare;
  if (!same) return fail("The signature names another version.");
  return {};
}

Status Updater::install(std::string_view package, const FeedUpdate&) const {
  // The callback flushes every open C output stream. It is handed to the installer because a
  // successful install does not return, so nothing placed after this call would run.
  return installer_->install(executable_, package, [] { std::fflush(nullptr); });
}

}  // namespace launcher_updates
