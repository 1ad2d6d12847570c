/*
 * Turns commands from the page into addresses or folders and hands them to the application's
 * opener. Handles and ids are checked for form before they join a site address, while a project's
 * repository address is taken from the catalogue by id. Folders come from the Core, read under its
 * lock, and pass a local folder check first. At the end, register_web_pages binds these functions
 * to command names, with one command for each entry of PORTAL_PAGES.
 */
#include "external/web_pages.hpp"

#include <algorithm>

#include "catalogue/catalogue.hpp"
#include "commands/command_registry.hpp"
#include "config/application_config.hpp"
#include "core/core.hpp"
#include "external/registration.hpp"
#include "library/executable_inspection.hpp"
#include "releases/bundled_repository.hpp"

namespace external {
namespace {

// Explicit ASCII ranges keep the result independent of the locale; capitals and bytes outside
// ASCII fail.
bool is_lower_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Hands the address to the opener; its own error is never shown.
Status open_address(commands::Application& app, const std::string& url, std::string_view failure) {
  // A missing opener and a failed open give the same text.
  auto* opener = app.opener();
  if (opener == nullptr || !opener->open_url(url)) return fail(std::string(failure));
  return {};
}

// Joins the two parts as they are, so each path brings its own leading slash.
std::string site(std::string_view path) {
  return std::string(config::WEB_SERVICE_ORIGIN) + std::string(path);
}

}  // namespace

bool is_community_handle(std::string_view handle) {
  // The length test comes first because front() and back() below need a non-empty handle. For
  // example, "ann-7" passes, while "7ann" fails on its first character and "ann-" on its last.
  if (handle.size() < 4 || handle.size() > 32) return false;
  if (!std::all_of(handle.begin(), handle.end(),
                   [](char c) { return is_lower_alnum(c) || c == '-'; }))
    return false;
  return handle.front() >= 'a' && handle.front() <= 'z' && is_lower_alnum(handle.back());
}

bool is_catalogue_page_id(std::string_view game_id) {
  // all_of is true for empty text, so emptiness needs its own test. Unlike a handle, an id may
  // start or end with "-".
  return !game_id.empty() && game_id.size() <= 120 &&
         std::all_of(game_id.begin(), game_id.end(),
                     [](char c) { return is_lower_alnum(c) || c == '-'; });
}

Status open_portal_page(commands::Application& app, const PortalPage& page) {
  return open_address(app, site(page.path), page.failure);
}

Status open_people_profile(commands::Application& app, const std::string& handle) {
  // Checked before joining, so characters such as "&" or "#" cannot change the query.
  if (!is_community_handle(handle)) return fail(std::string(INVALID_COMMUNITY_PROFILE));
  // The allowed characters need no escaping.
  return open_address(app, site("/people?profile=") + handle,
                      "Could not open this community profile.");
}

Status open_catalogue_project(commands::Application& app, const std::string& game_id) {
  // With "/", "?" and "." refused, the id stays a single segment of the path.
  if (!is_catalogue_page_id(game_id)) return fail(std::string(INVALID_CATALOGUE_PAGE_ID));
  return open_address(app, site("/game/") + game_id, "Could not open this catalogue project.");
}

Status open_project(commands::Application& app, const std::string& game_id) {
  // The caller supplies only the id; an id the catalogue lookup rejects ends here, before anything
  // is opened.
  auto project = TRY(catalogue::find_catalogue_project(game_id));
  // Only a repository page of GitHub is opened; its parts are not needed here.
  TRY(releases::parse_bundled_repository(game_id));
  return open_address(app, project.source, "Could not open developer documentation.");
}

Status open_folder(commands::Application& app, commands::CoreStore& store,
                   const std::optional<std::string>& game_id) {
  // Held to the end of the function, which also keeps the entry and its path reference valid.
  auto core = TRY(store.lock());
  std::filesystem::path folder;
  if (game_id) {
    const auto& entries = core->library.entries;
    auto entry = entries.find(*game_id);
    if (entry == entries.end()) return fail(std::string(ADD_THIS_GAME_FIRST));
    const auto& executable = entry->second.executable;
    // Refuses a path that is only a root, such as "/", and a bare file name such as "run", which
    // has no parent. "/games/x/run" passes and gives "/games/x".
    if (!executable.has_relative_path() || executable.parent_path().empty())
      return fail(std::string(INVALID_EXECUTABLE_PATH));
    folder = executable.parent_path();
  } else {
    folder = core->data_folder;
  }
  // The data folder takes the same check as a game's folder, and the path the check returns is the
  // one opened.
  auto checked = TRY(library::check_local_folder(folder));
  auto* opener = app.opener();
  if (opener == nullptr || !opener->open_folder(checked)) return fail("Could not open the folder.");
  return {};
}

namespace {

using commands::application;
using commands::CommandDefinition;
using commands::opt_text;
using commands::params;
using commands::store;
using commands::text;

CommandDefinition portal_command(const PortalPage& page) {
  // The command keeps a reference to the page, so the page must outlive it; the elements of
  // PORTAL_PAGES do, having static storage.
  return commands::sync_command(
      std::string(page.command), params(application),
      [&page](commands::Application& app) { return open_portal_page(app, page); });
}

}  // namespace

void register_web_pages(runtime::Registry& registry) {
  for (const auto& page : PORTAL_PAGES) registry.add<commands::Commands>(portal_command(page));
  // The params list and the lambda's parameters correspond in order, here and below, so change
  // them together.
  registry.add<commands::Commands>(
      commands::sync_command("open_people_profile", params(application, text("handle")),
                             [](commands::Application& app, const std::string& handle) {
                               return open_people_profile(app, handle);
                             }));
  registry.add<commands::Commands>(
      commands::sync_command("open_catalogue_project", params(application, text("gameId")),
                             [](commands::Application& app, const std::string& id) {
                               return open_catalogue_project(app, id);
                             }));
  registry.add<commands::Commands>(commands::sync_command(
      "open_project", params(application, text("gameId")),
      [](commands::Application& app, const std::string& id) { return open_project(app, id); }));
  registry.add<commands::Commands>(commands::sync_command(
      "open_folder", params(application, store, opt_text("gameId")),
      [](commands::Application& app, const std::shared_ptr<commands::CoreStore>& core,
         const std::optional<std::string>& id) { return open_folder(app, *core, id); }));
}

}  // namespace external
