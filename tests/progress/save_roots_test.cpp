// The save roots of a game: binding, the bind requirement of shared engine
// formats, the library copy's folders and every default folder with its
// variable set and unset.
#include "progress/save_roots.hpp"

#include <gtest/gtest.h>

#include "progress/achievement_registry.hpp"
#include "support/fake_clock.hpp"

namespace {

namespace fs = std::filesystem;
using core::LibraryCopy;
using test_support::FakeEnvironment;

// The id must be in the bundled registry, because the lookup result is dereferenced without a
// check.
const json::Value& adapter_of(const std::string& game_id) {
  return (*progress::find_registry_series(progress::bundled_achievement_registry(),
                                          game_id))["adapter"];
}

// Resolves the roots in a made-up environment, so the real variables of the machine running the
// test have no influence on the expected paths.
progress::SaveRoots roots_of(const std::string& game_id, const std::optional<LibraryCopy>& copy,
                             const std::optional<fs::path>& binding,
                             std::map<std::string, std::string> vars) {
  // emplace leaves an existing key alone, so a test that passes its own HOME or USER keeps it and
  // the others get these defaults.
  vars.emplace("HOME", "/home/ann");
  vars.emplace("USER", "ann");
  return progress::resolve_save_roots(game_id, adapter_of(game_id), copy, binding,
                                      FakeEnvironment(vars));
}

using Roots = std::vector<fs::path>;

TEST(SaveRoots, BindingAloneAndTheBindRequirement) {
  // The imported copy has a folder of its own besides its executable and leaves the last flag
  // false. The managed copy has no such folder and sets the flag.
  const LibraryCopy imported{fs::path("/games/kart/run"), "/games/kart/Kart.exe", false};
  const LibraryCopy managed{std::nullopt, "/data/games/spaghettikart/release-1/Kart.exe", true};

  // A binding replaces the other roots instead of joining them: neither /games/kart/run nor
  // /games/kart appears in the result, and the bind requirement is met.
  auto bound = roots_of("spaghettikart", imported, fs::path("/saves/kart"), {});
  EXPECT_FALSE(bound.needs_binding);
  EXPECT_EQ(bound.roots, Roots{"/saves/kart"});

  // With the same imported copy and no binding, both of these games ask for one, because the
  // copy's folders are not enough to tell whose saves they hold in a shared format.
  EXPECT_TRUE(roots_of("spaghettikart", imported, std::nullopt, {}).needs_binding);
  EXPECT_TRUE(roots_of("sonic-cd-rsdkv3", imported, std::nullopt, {}).needs_binding);
  auto installed = roots_of("spaghettikart", managed, std::nullopt, {});
  EXPECT_FALSE(installed.needs_binding);
  // The root is the folder that contains the executable, here the release folder, and no default
  // folder is added for this game.
  EXPECT_EQ(installed.roots, Roots{"/data/games/spaghettikart/release-1"});
  // A binding without a library copy is scanned; so is a game with neither
  // (the check skips those before asking).
  EXPECT_EQ(roots_of("starship", std::nullopt, fs::path("/s"), {}).roots, Roots{"/s"});
}

TEST(SaveRoots, CopyFoldersSortedWithoutRepeats) {
  // The copy's folder and the executable's parent are both /g/tfe, so it is listed once. The
  // default folder keeps the ".." from USERPROFILE as written: paths are compared and returned
  // without being normalised.
  const LibraryCopy same{fs::path("/g/tfe"), "/g/tfe/TheForceEngine.exe", false};
  EXPECT_EQ(roots_of("the-force-engine", same, std::nullopt, {{"USERPROFILE", "/g/tfe/.."}}).roots,
            (Roots{"/g/tfe", "/g/tfe/../Documents/TheForceEngine"}));
  // Repeats are also removed between the two sources: the executable already lies in the default
  // folder under /p, which leaves a single root.
  const LibraryCopy in_default{std::nullopt, "/p/Documents/TheForceEngine/tfe.exe", false};
  EXPECT_EQ(
      roots_of("the-force-engine", in_default, std::nullopt, {{"USERPROFILE", "/p"}}).roots,
      Roots{"/p/Documents/TheForceEngine"});
  // A bare file name has an empty parent path. It must be dropped, since an empty root would not
  // name the copy's folder.
  const LibraryCopy bare{std::nullopt, "Game.exe", false};
  EXPECT_EQ(roots_of("ghostship", bare, std::nullopt, {}).roots, Roots{});
  // The result is in path order and not in the order of the copy's fields, so the executable's
  // /a/bin comes before /z/work.
  const LibraryCopy ordered{fs::path("/z/work"), "/a/bin/Game.exe", false};
  EXPECT_EQ(roots_of("ghostship", ordered, std::nullopt, {}).roots,
            (Roots{"/a/bin", "/z/work"}));
}

TEST(SaveRoots, EveryDefaultFolderWithItsVariableSetAndUnset) {
  // The Wine prefix falls back to .wine in HOME, and the user folder below it takes its name from
  // USER; both values come from roots_of.
  const std::string wine = "/home/ann/.wine/drive_c/users/ann/";
  // With its variable set, a game has one default folder, the windows column. With it unset there
  // are two candidates, native and in_wine. The Daggerfall row climbs from Local to LocalLow
  // through "..", which stays in the expected paths as written.
  const struct {
    const char* game;
    const char* variable;
    const char* windows;  // under the variable's value /w
    std::string native;
    std::string in_wine;
  } rows[] = {
      {"openmw", "USERPROFILE", "/w/Documents/My Games/OpenMW/saves",
       "/home/ann/.local/share/openmw/saves", wine + "Documents/My Games/OpenMW/saves"},
      {"zelda64", "LOCALAPPDATA", "/w/Zelda64Recompiled", "/home/ann/.config/Zelda64Recompiled",
       wine + "AppData/Local/Zelda64Recompiled"},
      {"openrct2-pc", "USERPROFILE", "/w/Documents/OpenRCT2", "/home/ann/.config/OpenRCT2",
       wine + "Documents/OpenRCT2"},
      {"rigelengine", "APPDATA", "/w/lethal-guitar/Rigel Engine",
       "/home/ann/.local/share/lethal-guitar/Rigel Engine",
       wine + "AppData/Roaming/lethal-guitar/Rigel Engine"},
      {"doukutsu-rs", "LOCALAPPDATA", "/w/doukutsu-rs", "/home/ann/.local/share/doukutsu-rs",
       wine + "AppData/Local/doukutsu-rs"},
      {"jak-and-daxter-opengoal", "APPDATA", "/w/OpenGOAL/jak1/saves",
       "/home/ann/.config/OpenGOAL/jak1/saves", wine + "AppData/Roaming/OpenGOAL/jak1/saves"},
      {"jak-ii-opengoal", "APPDATA", "/w/OpenGOAL/jak2/saves",
       "/home/ann/.config/OpenGOAL/jak2/saves", wine + "AppData/Roaming/OpenGOAL/jak2/saves"},
      {"jak-3-opengoal", "APPDATA", "/w/OpenGOAL/jak3/saves",
       "/home/ann/.config/OpenGOAL/jak3/saves", wine + "AppData/Roaming/OpenGOAL/jak3/saves"},
      {"daggerfall-unity", "LOCALAPPDATA",
       "/w/../LocalLow/Daggerfall Workshop/Daggerfall Unity/Saves",
       "/home/ann/.config/unity3d/Daggerfall Workshop/Daggerfall Unity/Saves",
       wine + "AppData/Local/../LocalLow/Daggerfall Workshop/Daggerfall Unity/Saves"},
      {"the-force-engine", "USERPROFILE", "/w/Documents/TheForceEngine",
       "/home/ann/.local/share/TheForceEngine", wine + "Documents/TheForceEngine"},
  };
  // Only the executable is given, so the copy adds exactly one root, /lib, to each expectation
  // below.
  const LibraryCopy copy{std::nullopt, "/lib/Game.exe", false};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.game);
    // The native and Wine folders must be absent here: a usable variable replaces both guesses.
    EXPECT_EQ(roots_of(row.game, copy, std::nullopt, {{row.variable, "/w"}}).roots,
              (Roots{"/lib", row.windows}));
    // The resolver returns its roots sorted, so the expected list is sorted too and does not
    // depend on how a row's paths compare with /lib.
    Roots unset{row.native, row.in_wine, "/lib"};
    std::ranges::sort(unset);
    EXPECT_EQ(roots_of(row.game, copy, std::nullopt, {}).roots, unset);
    // A relative value counts as unset.
    EXPECT_EQ(roots_of(row.game, copy, std::nullopt, {{row.variable, "w"}}).roots, unset);
  }
  // The XDG folders, the Wine prefix and the user move the defaults.
  EXPECT_EQ(roots_of("openmw", std::nullopt, std::nullopt,
                     {{"XDG_DATA_HOME", "/xdg"}, {"WINEPREFIX", "/pfx"}, {"USER", "bo"}})
                .roots,
            (Roots{"/pfx/drive_c/users/bo/Documents/My Games/OpenMW/saves", "/xdg/openmw/saves"}));
  // XDG_CONFIG_HOME moves only the native folder. The Wine candidate still comes from HOME and
  // USER.
  EXPECT_EQ(roots_of("zelda64", std::nullopt, std::nullopt, {{"XDG_CONFIG_HOME", "/cfg"}}).roots,
            (Roots{"/cfg/Zelda64Recompiled", wine + "AppData/Local/Zelda64Recompiled"}));
  // Games without a default folder have only their copy's folders.
  EXPECT_EQ(roots_of("ghostship", copy, std::nullopt, {{"APPDATA", "/w"}}).roots, Roots{"/lib"});
}

}  // namespace
