/*
 * Builds the two texts the program shows for `--help` and `--version` as finished strings. Nothing
 * is printed here and no environment variable is read: the variable names in the help are literal
 * words, and the only parts filled in are the platform identifier and the version constant.
 */
#include "app/launch_help.hpp"

#include "app/version.hpp"
#include "platform/paths.hpp"

namespace app {

// The text grows in three steps, so the folder lines land between the "Data folder:" heading and
// the paragraph that explains them.
std::string launch_help() {
  const std::string folder(platform::APP_IDENTIFIER);
  std::string text =
      "Usage: lanternoak-testers [--serve [--port N]]\n"
      "       lanternoak-testers --help | --version\n"
      "\n"
      "Dorvo Testers keeps a library of fan-made PC ports, installs their releases,\n"
      "launches them and tracks play time and achievements.\n"
      "\n"
      "Modes:\n"
      "  (no flags)    Opens the launcher's window when a display is present\n"
      "                (DISPLAY or WAYLAND_DISPLAY); without one it serves the page\n"
      "                as --serve does.\n"
      "  --serve       Serves the page to a browser on 127.0.0.1 and prints one line,\n"
      "                \"Serving on http://127.0.0.1:PORT/?token=TOKEN\": open that\n"
      "                address. Only a caller with the token is answered.\n"
      "  --port N      With --serve: listen on port N (1-65535) instead of a free one.\n"
      "  -h, --help    Shows this text.\n"
      "  --version     Shows the version.\n"
      "\n"
      "Data folder:\n";
  // One line per candidate base, in the order of precedence the "else" words tell the user, so
  // reordering the list changes what the help promises. With an identifier of `abc` the lines read
  // `$APPDATA/abc`, `else $XDG_DATA_HOME/abc` and `else ~/.local/share/abc`, each indented by two
  // spaces. `base` becomes a `std::string` first because two character pointers cannot be joined
  // with `+`.
  for (const char* base : {"$APPDATA/", "else $XDG_DATA_HOME/", "else ~/.local/share/"})
    text += "  " + std::string(base) + folder + "\n";
  text +=
      "  It holds the library, preferences, downloads and installed games. Only an\n"
      "  absolute path counts. One launcher runs per data folder: a second start hands\n"
      "  over to the running one (its window comes forward) and ends.\n"
      "\n"
      "Environment:\n"
      "  APPDATA          Moves the data folder (see above). The saves of Windows\n"
      "                   ports keeping them under %APPDATA% are looked for there too.\n"
      "  XDG_DATA_HOME    The data folder's parent when APPDATA is not set; also where\n"
      "                   native ports' saves are looked for.\n"
      "  XDG_CONFIG_HOME  Where native ports' settings and saves are looked for.\n"
      "  HOME, USER       The defaults of the folders above and of the Wine prefix.\n"
      "  LOCALAPPDATA, USERPROFILE\n"
      "                   Where Windows ports' saves are looked for, when set.\n"
      "  WINEPREFIX       The Wine prefix searched for Windows ports' saves\n"
      "                   (default ~/.wine).\n"
      "  PATH             Where wine is found: Windows games (.exe) start through it,\n"
      "                   and wine creates its own ~/.wine on first use.\n"
      "  DISPLAY, WAYLAND_DISPLAY\n"
      "                   The display the window opens on.\n"
      "\n"
      "Exit status: 0 when the launcher ends normally, 1 when it cannot start,\n"
      "2 for flags it does not know. SIGTERM and SIGINT end it as closing the\n"
      "window does.\n";
  return text;
}

// Ends with its own newline, as the help does: a `VERSION` of `1.2.3` gives `Dorvo Testers 1.2.3`
// and a line break.
std::string launch_version() {
  return "Dorvo Testers " + std::string(VERSION) + "\n";
}

}  // namespace app
