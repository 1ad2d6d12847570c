#pragma once
// Commands that open something outside the launcher: a page of the web
// service's public site or a project's repository page in the default
// browser, or a game's folder or the data folder in the file manager. They
// only build the address, check what the page passed and hand it to the
// opener; none of them changes any state.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "commands/application.hpp"
#include "commands/core_state.hpp"
#include "runtime/result.hpp"

namespace external {

// A fixed page of the web service's site and what the user reads when the
// opener fails.
struct PortalPage {
  std::string_view command;
  std::string_view path;
  std::string_view failure;
};

inline constexpr std::array<PortalPage, 8> PORTAL_PAGES = {{
    {"open_privacy", "/desktop-privacy", "Could not open the desktop privacy notice."},
    {"open_forum_portal", "/discussions", "Could not open your discussion account."},
    {"open_people_portal", "/people", "Could not open your profile account."},
    {"open_friends_portal", "/friends", "Could not open your Friends account."},
    {"open_creators_portal", "/creators", "Could not open your Creator workspace account."},
    {"open_curators_portal", "/curators", "Could not open your Curator account."},
    {"open_messages_portal", "/messages", "Could not open your Messages account."},
    {"open_collection_portal", "/collectibles", "Could not open your collection account."},
}};

inline constexpr std::string_view INVALID_COMMUNITY_PROFILE = "Choose a valid community profile.";
inline constexpr std::string_view INVALID_CATALOGUE_PAGE_ID = "Choose a catalogue project.";
inline constexpr std::string_view ADD_THIS_GAME_FIRST = "Add this game first.";
inline constexpr std::string_view INVALID_EXECUTABLE_PATH = "Invalid executable path.";

// 4 to 32 bytes of a-z, 0-9 and "-", starting with a letter and ending with
// a letter or digit.
bool is_community_handle(std::string_view handle);

// 1 to 120 bytes of a-z, 0-9 and "-".
bool is_catalogue_page_id(std::string_view game_id);

// Works offline and without a community session.
Status open_portal_page(commands::Application& app, const PortalPage& page);

Status open_people_profile(commands::Application& app, const std::string& handle);

// Opens the web service's page of any id of the right form; the id is not
// looked up in the catalogue.
Status open_catalogue_project(commands::Application& app, const std::string& game_id);

// Opens the catalogue project's repository page as the catalogue gives it.
Status open_project(commands::Application& app, const std::string& game_id);

// The folder of the game's executable, or the data folder without an id;
// holds the Core lock while the opener runs.
Status open_folder(commands::Application& app, commands::CoreStore& store,
                   const std::optional<std::string>& game_id);

}  // namespace external
